#pragma once

// Elementwise math over whole float arrays, for the waveshapers and level detectors that would otherwise call
// libm once per sample. With Highway (KELVO_HAVE_HWY) the arrays run through the widest vector unit the host
// has, chosen once at run time (any x86-64 host: scalar code below SSSE3; NEON on arm64); without it, through
// the standard library. Every function takes any n >= 0; `out` may be `in`.
// Accuracy against the correctly rounded result: tanh and log10 within 3 units in the last place, exp10
// within 1.5e-6 relative for -10..2 (-200..+40 dB as gains), 6e-6 up to the float limits; special values as the standard library gives them: NaN stays NaN, tanh (+-inf) is
// +-1, exp10 (-inf) is 0, exp10 (+inf) and values above 38.6 give +inf, log10 (0) is -inf, log10 of a
// negative number is NaN.
namespace kbass::vmath
{
void tanh (const float* in, float* out, int n) noexcept;
// tanh (2 tanh (x)) in one pass: the same values as tanh, doubling and tanh again.
void tanhTwoTanh (const float* in, float* out, int n) noexcept;
// 10 to the power of each value: decibels / 20 to gain.
void exp10 (const float* in, float* out, int n) noexcept;
void log10 (const float* in, float* out, int n) noexcept;

// The instruction set the arrays run on ("AVX2", "SSSE3", "scalar", ...), for benchmarks and reports.
const char* targetName() noexcept;
}
