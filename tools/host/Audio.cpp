#include "Audio.h"
#include "Bundle.h"
#include "Cli.h"
#include <cmath>
#include <ctime>
#include <unistd.h>

namespace khost
{
AudioFile readAudioFile (const juce::File& file)
{
    if (! file.existsAsFile())
        throw HostError ("cannot read " + file.getFullPathName() + ": no such file");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        throw HostError ("cannot read " + file.getFullPathName() + ": not a WAV or AIFF file");
    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw HostError ("cannot read " + file.getFullPathName() + ": " + juce::String (reader->numChannels) + " channels (1 or 2 supported)");
    if (reader->lengthInSamples <= 0 || reader->lengthInSamples > std::numeric_limits<int>::max())
        throw HostError ("cannot read " + file.getFullPathName() + ": no audio or too long");

    AudioFile result;
    result.rate = reader->sampleRate;
    result.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&result.audio, 0, (int) reader->lengthInSamples, 0, true, true))
        throw HostError ("cannot read " + file.getFullPathName() + ": read error");
    return result;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    if (! file.getParentDirectory().isDirectory())
        throw HostError ("cannot write " + file.getFullPathName() + ": no such folder");

    juce::TemporaryFile temp (file);
    {
        auto stream = temp.getFile().createOutputStream();
        if (stream == nullptr)
            throw HostError ("cannot write " + file.getFullPathName() + ": " + temp.getFile().getFullPathName() + " cannot be created");

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
        if (writer == nullptr)
            throw HostError ("cannot write " + file.getFullPathName() + ": no WAV writer for this format");
        stream.release();  // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) || ! writer->flush())
            throw HostError ("cannot write " + file.getFullPathName() + ": write error");
    }
    if (! temp.overwriteTargetFileWithTemporary())
        throw HostError ("cannot write " + file.getFullPathName() + ": rename failed");
}

Levels measure (const juce::AudioBuffer<float>& audio)
{
    Levels l;
    double sum = 0.0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        const auto* p = audio.getReadPointer (ch);
        double channelSum = 0.0;
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            if (! std::isfinite (p[i]))
            {
                l.finite = false;
                continue;
            }
            l.peak = std::max (l.peak, std::abs (p[i]));
            sum += (double) p[i] * p[i];
            channelSum += p[i];
        }
        const auto mean = audio.getNumSamples() > 0 ? (float) (channelSum / audio.getNumSamples()) : 0.0f;
        if (std::abs (mean) > std::abs (l.dc))
            l.dc = mean;
    }
    const double count = (double) audio.getNumChannels() * audio.getNumSamples();
    l.rms = count > 0 ? (float) std::sqrt (sum / count) : 0.0f;
    return l;
}

juce::String dbfs (float linear)
{
    if (linear <= 0.0f)
        return "-inf dBFS";
    return juce::String (20.0 * std::log10 (linear), 2) + " dBFS";
}

int settle (juce::AudioPluginInstance& instance, int channels, int block)
{
    juce::AudioBuffer<float> silence (std::max ({ channels, instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels() }), block);
    silence.clear();
    juce::MidiBuffer midi;
    instance.processBlock (silence, midi);
    pumpMessages();
    return instance.getLatencySamples();
}

static double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

RenderResult render (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input, int block, bool compensate,
                     const std::function<void (double)>& progress)
{
    const int inChannels = input.getNumChannels();
    const int width = std::max ({ inChannels, instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels() });
    const int outChannels = std::max (1, instance.getTotalNumOutputChannels());

    RenderResult result;
    result.latency = settle (instance, inChannels, block);
    const int skip = compensate ? result.latency : 0;
    const int length = input.getNumSamples();
    const int total = length + skip;

    result.output.setSize (outChannels, length);
    result.output.clear();

    juce::AudioBuffer<float> work (width, block);
    juce::MidiBuffer midi;
    double seconds = 0.0;
    const double cpuStart = threadCpuSeconds();

    for (int pos = 0; pos < total; pos += block)
    {
        const int n = std::min (block, total - pos);
        work.setSize (width, n, false, false, true);
        work.clear();
        for (int ch = 0; ch < inChannels; ++ch)
            if (pos < length)
                work.copyFrom (ch, 0, input, ch, pos, std::min (n, length - pos));

        const auto start = juce::Time::getHighResolutionTicks();
        instance.processBlock (work, midi);
        seconds += juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
        midi.clear();

        // Sample pos + i of the processed stream belongs at pos + i - skip of the output.
        const int from = std::max (0, skip - pos);
        const int to = std::min (n, length + skip - pos);
        for (int ch = 0; ch < outChannels && from < to; ++ch)
            result.output.copyFrom (ch, pos + from - skip, work, ch, from, to - from);

        if (progress)
            progress ((double) (pos + n) / total);
    }
    result.seconds = seconds;
    // Read once around the loop: the clock is a system call, as costly as copying a block.
    result.cpuSeconds = threadCpuSeconds() - cpuStart;
    return result;
}

ProgressBar::ProgressBar (bool wanted) : enabled (wanted && isatty (STDERR_FILENO)) {}

ProgressBar::~ProgressBar()
{
    if (enabled && shown >= 0)
        std::fprintf (stderr, "\r%60s\r", "");
}

void ProgressBar::operator() (double fraction)
{
    if (! enabled)
        return;
    const int percent = juce::jlimit (0, 100, (int) (fraction * 100.0));
    if (percent == shown)
        return;
    shown = percent;
    constexpr int width = 40;
    const int filled = percent * width / 100;
    std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(), std::string ((size_t) (width - filled), '.').c_str(), percent);
    std::fflush (stderr);
}
}
