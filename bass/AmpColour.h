#pragma once
#include "dsp/DcBlocker.h"
#include "dsp/Svf.h"

// The amp stage's colouring pass over one sub-block: the curved signal w through the DC blocker, the bell and both
// low-passes, back into w with its output levels; beside it, the high-pass of the next sub-block's nNext samples
// of x times the drive into h, with its input levels. x and drive are silence after the last sub-block. The four
// filters share the lanes of the vector unit, staggered, so no step waits on its own outputs; every lane does the
// filters' own arithmetic in their order, so the samples are those of running the filters one after another.
namespace kbass::amp
{
struct ColourPass
{
    const float* x0;
    const float* x1;
    float* w0;
    float* w1;
    float* h0;
    float* h1;
    const float* drive;
    float* inLevels;
    float* outLevels;
    int n, nNext;
    bool stereo;
    float coef;
};

struct ColourState
{
    Svf* highPass;
    Svf* bell;
    Svf* lowPass1;
    Svf* lowPass2;
    DcBlocker* dcBlocker;
    int numChannels;
    float inP, outP; // the level followers
};

// Two four-lane vectors: any x86-64 host (SSE2), and the portable path.
void colourBaseline (const ColourPass& pass, ColourState& state) noexcept;
// One eight-lane AVX2 vector, without fused multiply-adds; the baseline's samples. Only where hostHasAvx2.
void colourWide (const ColourPass& pass, ColourState& state) noexcept;

// Whether this host runs colourWide, asked once when the library loads.
extern const bool hostHasAvx2;
}
