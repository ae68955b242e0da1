// glyphmint-cli dataset: numbered logo images with labels of where every
// word and character went, for training text detectors and recognisers.
//
// Image n (from 1) of `--seed S` has the n-th settings of one generator
// seeded with S (image 1 has those of `glyphmint-cli settings --seed S`) and
// the n-th title (`glyphmint-cli title --seed S --count K`, or line
// ((n - 1) mod T) + 1 of a --titles list of T titles). Nothing else goes into
// it, so an image is the same whichever run, thread or shard makes it, and
// the labels file is the same bytes.
//
// Files: DIR/images/NNNNNNN.png (logo PNGs that remember their title,
// settings and font) and DIR/labels.jsonl, one line per image in image
// order (cli/dataset_labels.h). A shard (--shard I/N: the images whose number
// is I modulo N) writes its lines to DIR/labels.part-I-of-N.jsonl instead;
// deploy/slurm/merge.sbatch joins the parts. While a run goes on, its lines
// grow in the labels file's name + ".partial", renamed over the labels file
// at the end, so an interrupted run leaves whole lines of the images it
// finished, and --skip-existing keeps those (when their image is a complete
// PNG) instead of drawing them again.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "cli/batch.h"
#include "cli/commands.h"
#include "dataset/image_labels.h"
#include "dataset/labels.h"
#include "platform/files.h"
#include "render/assets.h"
#include "render/output.h"
#include "render/renderer.h"
#include "state/settings.h"
#include "text/title.h"
#include "text/unicode.h"

namespace glyphmint::cli {

namespace {

using namespace glyphmint::dataset;

struct DatasetOptions {
    int32_t Count = 0;
    std::string Seed;
    std::string Out;
    std::string Titles;
    int32_t Scale = 1;
    int32_t Jobs = 0; // 0: every core
    std::string Shard;
    bool SkipExisting = false;
    bool RandomStyle = false;
    std::string FontsDir; // both set by AddAssetOptions
    std::string Palette;
};

struct DatasetJob {
    int32_t Number = 0;
    std::u16string Title;
    SettingsVector Settings;
    Style Look;
};

// Whether `path` is a whole PNG file: the signature at the start and the
// IEND chunk at the end. Images are written atomically, so this only fails
// for files damaged or made by something else.
bool IsWholePng(const std::string& path) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static const uint8_t end[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 20) return false;
    uint8_t head[8], tail[12];
    in.seekg(0);
    in.read(reinterpret_cast<char*>(head), 8);
    in.seekg(size - 12);
    in.read(reinterpret_cast<char*>(tail), 12);
    return in && std::equal(head, head + 8, signature) && std::equal(tail, tail + 12, end);
}

// Label lines an earlier run left (its finished file, then its partial one)
// by image number; lines that do not parse are ignored, as their images are
// made again.
std::map<int32_t, std::string> ReadEarlierLines(const std::string& labelsPath) {
    std::map<int32_t, std::string> lines;
    for (const std::string& path : {labelsPath, labelsPath + ".partial"}) {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            ImageLabel label;
            std::string error;
            if (ParseLabelLine(line, label, error)) lines[label.Number] = line;
        }
    }
    return lines;
}

// An earlier line is kept when it describes this very image (same title,
// settings and scale) and the image file is whole.
bool CanKeep(const std::string& line, const DatasetJob& job, int32_t scale, const std::string& dir) {
    ImageLabel label;
    std::string error;
    return ParseLabelLine(line, label, error) && label.Image == DatasetImagePath(job.Number) &&
           label.Title == Utf16ToUtf8(job.Title) && label.Settings == AppendStyleSuffix(FormatSettingsCode(job.Settings), job.Look) &&
           label.Scale == scale && IsWholePng(dir + label.Image);
}

void Run(const DatasetOptions& options) {
    int32_t shardIndex = 0, shardCount = 1;
    const bool sharded = !options.Shard.empty();
    if (sharded) {
        std::string shardError;
        const std::optional<Shard> shard = ParseShard(options.Shard, shardError);
        if (!shard) FailUsage("--shard expects I/N: " + shardError);
        shardIndex = shard->Index;
        shardCount = shard->Count;
    }
    const uint32_t seed = ParseClockSeed(options.Seed, "--seed");
    const std::vector<std::u16string> titleList =
        options.Titles.empty() ? std::vector<std::u16string>{} : ReadTitlesOption(options.Titles);

    LogoAssets assets;
    assets.FontsDir = WithSlash(options.FontsDir);
    std::string error;
    if (!LoadPaletteTable(options.Palette, assets.Palette, error)) FailWork(error);

    const std::string dir = WithSlash(options.Out);
    std::error_code ec;
    std::filesystem::create_directories(dir + "images", ec);
    if (ec || !IsDirectory(dir + "images")) FailWork("cannot create the folder '" + dir + "images': " + ec.message());
    const std::string labelsPath =
        dir + (sharded ? "labels.part-" + std::to_string(shardIndex) + "-of-" + std::to_string(shardCount) + ".jsonl"
                       : std::string("labels.jsonl"));

    // Every image's settings come from one generator drawn on in number
    // order, so a shard draws through the images of the others too.
    std::vector<DatasetJob> jobs;
    RandomGenerator settingsRandom;
    settingsRandom.SeedRandomFromClock(seed);
    RandomGenerator titleRandom;
    // Styles, like settings, are drawn for every image in number order from
    // a generator of their own: without --random-style nothing is drawn and
    // the images are those of a plain dataset of the seed.
    RandomGenerator styleRandom = StyleRandomFor(seed);
    for (int32_t number = 1; number <= options.Count; ++number) {
        DatasetJob job;
        job.Number = number;
        RandomiseSettings(job.Settings, settingsRandom);
        if (options.RandomStyle) job.Look = RandomStyle(styleRandom);
        if (number % shardCount != shardIndex) continue;
        job.Title = titleList.empty() ? GenerateTitle(titleRandom, seed + static_cast<uint32_t>(number - 1))
                                      : titleList[static_cast<size_t>(number - 1) % titleList.size()];
        jobs.push_back(std::move(job));
    }

    const std::map<int32_t, std::string> earlier =
        options.SkipExisting ? ReadEarlierLines(labelsPath) : std::map<int32_t, std::string>{};
    const std::string partialPath = labelsPath + ".partial";
    std::ofstream partial(partialPath, std::ios::binary | std::ios::trunc);
    if (!partial) FailWork("cannot create " + partialPath);

    // Jobs go in rounds of a few per worker: workers take the next job of the
    // round from a shared counter and leave its line in the job's slot; the
    // lines are written in number order after each round.
    const int32_t workers = JobsOrCores(options.Jobs);
    const size_t roundSize = static_cast<size_t>(workers) * 4;
    std::vector<std::unique_ptr<RenderScratch>> scratches;
    for (int32_t w = 0; w < workers; ++w) scratches.push_back(std::make_unique<RenderScratch>());
    int32_t made = 0, kept = 0;
    for (size_t roundStart = 0; roundStart < jobs.size(); roundStart += roundSize) {
        const size_t roundEnd = std::min(jobs.size(), roundStart + roundSize);
        std::vector<std::string> lines(roundEnd - roundStart), errors(roundEnd - roundStart);
        std::vector<char> reused(roundEnd - roundStart, 0);
        std::atomic<size_t> next{roundStart};
        auto work = [&](RenderScratch& scratch) {
            for (size_t i = next++; i < roundEnd; i = next++) {
                const DatasetJob& job = jobs[i];
                const size_t slot = i - roundStart;
                auto found = earlier.find(job.Number);
                if (found != earlier.end() && CanKeep(found->second, job, options.Scale, dir)) {
                    lines[slot] = found->second;
                    reused[slot] = 1;
                    continue;
                }
                LogoRequest request;
                request.Title = job.Title;
                request.Settings = job.Settings;
                request.Scale = options.Scale;
                request.Look = job.Look;
                const LogoImage image = RenderLogoImage(request, assets, scratch);
                std::string writeError;
                if (!WriteLogoFile(dir + DatasetImagePath(job.Number), image.Pixels, job.Title, job.Settings,
                                   image.FontFile, writeError, false, job.Look)) {
                    errors[slot] = writeError;
                    continue;
                }
                lines[slot] = FormatLabelLine(MakeImageLabel(job.Number, job.Title, job.Settings, options.Scale, image, job.Look));
            }
        };
        if (workers == 1) {
            work(*scratches[0]);
        } else {
            std::vector<std::thread> threads;
            for (int32_t w = 0; w < workers; ++w) threads.emplace_back(work, std::ref(*scratches[w]));
            for (std::thread& thread : threads) thread.join();
        }
        for (size_t slot = 0; slot < lines.size(); ++slot) {
            if (!errors[slot].empty()) FailWork(errors[slot]);
            partial << lines[slot] << '\n';
            (reused[slot] ? kept : made) += 1;
        }
        partial.flush();
        if (!partial) FailWork("cannot write " + partialPath);
    }
    partial.close();
    if (!partial) FailWork("cannot write " + partialPath);
    std::filesystem::rename(partialPath, labelsPath, ec);
    if (ec) FailWork("cannot rename " + partialPath + " to " + labelsPath + ": " + ec.message());
    std::cout << labelsPath << "\t" << made << " made\t" << kept << " kept\n";
}

} // namespace

void AddDatasetCommand(CLI::App& app) {
    auto options = std::make_shared<DatasetOptions>();
    CLI::App* sub = app.add_subcommand("dataset", "Make numbered logo images with labels of every word and character.");
    sub->footer(
        "Writes DIR/images/NNNNNNN.png and DIR/labels.jsonl: one JSON object a line per image, in image order,\n"
        "with the image's title, settings code, font and scale, and per word its text, its tight boxes\n"
        "[x,y,w,h] without and with its shadow (null when nothing of it is in the image), its layer, placement\n"
        "rule, size index and colour, whether the frame edge cut it, and per character its box, or\n"
        "\"drawn\":false for a character the font has no glyph for.\n"
        "Image n is the same in any run: its settings are the n-th drawn from --seed, its title the n-th\n"
        "generated one (or line n of --titles, round again when the list is shorter).\n"
        "It runs on --jobs threads, by default every core; the images are the same for any number.\n"
        "--shard I/N makes only the images whose number is I modulo N and writes their labels to\n"
        "DIR/labels.part-I-of-N.jsonl; deploy/slurm/merge.sbatch joins the parts into labels.jsonl.\n"
        "--skip-existing keeps the images an earlier run of the same command finished.\n"
        "--random-style gives each image a random style (outline, fill, plate) from a generator of its own, so\n"
        "the settings and titles stay those of the seed; the label's settings code ends in its '~' suffix.\n"
        "'glyphmint-cli dataset-export' turns the labels into a COCO file or a recognition list.\n"
        "Exit status: 0 done, 1 a file could not be read or written, 2 bad arguments.");
    AddCountOption(*sub, options->Count, 9999999, "images", "")->required();
    AddSeedOption(*sub, options->Seed, true);
    sub->add_option("--out", options->Out, "dataset folder (created if needed)")->required();
    AddTitlesOption(*sub, options->Titles);
    AddScaleOption(*sub, options->Scale, 8, "1");
    AddJobsOption(*sub, options->Jobs);
    AddShardOption(*sub, options->Shard);
    AddSkipExistingOption(*sub, options->SkipExisting);
    AddRandomStyleOption(*sub, options->RandomStyle);
    AddAssetOptions(*sub, options->FontsDir, options->Palette);
    OnRun(*sub, [options] {
        ReuseFreedMemory();
        Run(*options);
    });
}

} // namespace glyphmint::cli
