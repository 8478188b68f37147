#pragma once
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>

namespace khost
{
struct AudioFile
{
    juce::AudioBuffer<float> audio;
    double rate = 0.0;
};

// Reads a WAV or AIFF file of one or two channels; throws HostError naming the problem.
AudioFile readAudioFile (const juce::File& file);
// Writes 32-bit float WAV to a temporary file beside the target and renames it into place, so a failed
// write never leaves a partial file. Throws HostError.
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate);

// Peak and RMS over all channels, linear, and the DC: the mean of the channel whose mean is largest in
// magnitude, with its sign.
struct Levels
{
    float peak = 0.0f, rms = 0.0f, dc = 0.0f;
    bool finite = true;
};
Levels measure (const juce::AudioBuffer<float>& audio);
juce::String dbfs (float linear);

struct RenderResult
{
    juce::AudioBuffer<float> output;
    int latency = 0;
    double seconds = 0.0;     // wall-clock time spent inside processBlock
    double cpuSeconds = 0.0;  // CPU time of this thread over the blocks (processBlock and its copies); not raised by other programs' load
};

// Streams `input` through a prepared instance in blocks of `block` samples. With `compensate`, the
// reported latency is read first (after one block of silence, which lets a plug-in apply parameter
// changes), the input is followed by that many samples of silence and the output starts that much later,
// so it lines up with the input. `progress` receives 0..1 as the render proceeds.
RenderResult render (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input, int block, bool compensate,
                     const std::function<void (double)>& progress = {});

// Sends one block of silence so that pending parameter changes reach the plug-in, then lets the latency
// it reports arrive; returns that latency.
int settle (juce::AudioPluginInstance& instance, int channels, int block);

// A text progress bar on standard error, drawn only when it is a terminal.
class ProgressBar
{
public:
    explicit ProgressBar (bool enabled);
    ~ProgressBar();
    void operator() (double fraction);

private:
    bool enabled;
    int shown = -1;
};
}
