#pragma once

// One block's snapshot of every parameter, in the parameters' own units (switches as their raw values, read as on
// above 0.5; the drum type as its raw value, truncated where it indexes a table).
namespace kelvo
{
struct Settings
{
    float drum = 0.0f;
    float lowCut = 20.0f;
    float highCut = 22000.0f;
    float mid = 0.0f;
    float midFreq = 800.0f;
    float tight = 0.0f;
    float tightFreq = 100.0f;
    float smooth = 0.0f;
    float smoothFreq = 6000.0f;
    float comp = 0.0f;
    float slam = 0.0f;
    float drive = 0.0f;
    float clip = 0.0f;
    float output = 0.0f;
    float oversampling = 2.0f;
    float phase = 0.0f;
};
}
