#pragma once

// One block's snapshot of every parameter but the oversampling choice, in the parameters' own units.
namespace kbass
{
struct Settings
{
    int ampType = 0;
    float input = 0.3f;
    float ampMix = 0.0f;
    float hiCut = 20000.0f;
    float loCut = 20.0f;
    float low = 0.0f;
    float lowFreq = 100.0f;
    float lowComp = 0.0f;
    float lowMid = 0.0f;
    float lowMidFreq = 400.0f;
    float lowMidComp = 0.0f;
    float mid = 0.0f;
    float midTone = 1000.0f;
    bool bright = false;
    float compress = 0.0f;
    float enhance = 0.0f;
    float saturate = 0.0f;
    int satMode = 0;
    float output = 0.0f;
    float limit = 0.0f;
};
}
