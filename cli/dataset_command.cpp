// glyphmint-cli dataset: numbered logo images with labels of where every
// word and character went, for training text detectors and recognisers.
//
// Image n (from 1) of `--seed S` has the settings and title of draw n of
// the seed (image 1 those of `glyphmint-cli settings --seed S` and `title
// --seed S`, later images those of readings mixed from S and n), or title
// ((n - 1) mod T) + 1 of a --titles list of T titles, counting only the
// title lines, not blank or '#' ones. Nothing else goes into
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
// PNG) instead of drawing them again. The images are made by the batch
// runner every batch command uses (render/batch_runner.h); the labels are
// this command's own record of each job.
#include <CLI/CLI.hpp>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "cli/batch.h"
#include "cli/commands.h"
#include "dataset/dataset_image.h"
#include "dataset/image_labels.h"
#include "dataset/labels.h"
#include "platform/files.h"
#include "render/assets.h"
#include "render/job_plan.h"
#include "render/losses.h"
#include "render/output.h"
#include "render/renderer.h"
#include "state/logo_code.h"
#include "state/settings.h"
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
    bool Force = false;
    bool RandomStyle = false;
    bool Strict = false;
    std::string FontsDir; // the three set by AddAssetOptions
    std::string Palette;
    std::string FallbackDir;
    FaceArguments Faces;
};


// The number of an images/ entry named like a dataset image (seven digits
// and .png, DatasetImagePath), or 0 for any other name.
int32_t DatasetImageNumber(const std::string& name) {
    if (name.size() != 11 || name.compare(7, 4, ".png") != 0) return 0;
    int32_t number = 0;
    for (size_t i = 0; i < 7; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

// The dataset images in `imagesDir` of this run's shard: those it writes
// (numbers up to `count`) and those beyond it, each in number order.
struct ImagesFound {
    std::vector<int32_t> Ours;
    std::vector<int32_t> Beyond;
};
ImagesFound FindShardImages(const std::string& imagesDir, int32_t count, const Shard& shard) {
    ImagesFound found;
    DirectoryListing listing(imagesDir);
    for (std::string entry = listing.Next(); !entry.empty(); entry = listing.Next()) {
        const int32_t number = DatasetImageNumber(entry);
        if (number <= 0 || !shard.Holds(number)) continue;
        (number <= count ? found.Ours : found.Beyond).push_back(number);
    }
    std::sort(found.Ours.begin(), found.Ours.end());
    std::sort(found.Beyond.begin(), found.Beyond.end());
    return found;
}

int64_t LabelLineNumber(const std::string& line) {
    const Result<ImageLabel> label = ParseLabelLine(line);
    return label ? label->Number : -1;
}

// Whether a label's code is one that this job's render may have given: its
// settings and the font the label names (with whatever fallback faces the
// render found), and a style the job's may draw.
bool LabelCodeFits(const ImageLabel& label, const BatchJob& job) {
    const Result<LogoCode> code = ParseLogoCode(label.Settings);
    return code && FormatSettingsCode(code->Settings) == FormatSettingsCode(job.Settings) &&
           code->FontFile == label.FontFile && MayHaveDrawn(job.Look, code->Look);
}

// An earlier line is kept when it describes this very image (same title,
// settings and scale) and says what of it is visible (a line from before
// transcripts does not: the image is labelled again); the runner has found
// the image file whole.
bool LineDescribes(const std::string& line, const BatchJob& job, int32_t scale) {
    const Result<ImageLabel> parsed = ParseLabelLine(line);
    if (!parsed) return false;
    const ImageLabel& label = *parsed;
    return label.Transcript && label.Image == DatasetImagePath(job.Number) &&
           label.Title == Utf16ToUtf8(job.Title) &&
           LabelCodeFits(label, job) &&
           label.Scale == scale;
}

// Workers that render an image, write it and make its label line. What an
// image lost is told; with `strict` the image is left out: no file (one an
// earlier run left goes, the run having been allowed to replace it) and no
// label line, and its number is not given to another image. Each of the
// `workers` keeps its fonts from image to image, within its share of
// BatchFontBytes for a run of `jobs` images.
JobRendererFactory DatasetRenderer(const LogoAssets& assets, int32_t scale, bool strict, int64_t jobs, int64_t workers) {
    auto shared = std::make_shared<const LogoAssets>(assets);
    const std::string prefix = MessagePrefix();
    const FontCacheLimits kept = BatchWorkerFontLimits(jobs, workers);
    return [shared, scale, strict, prefix, kept]() -> JobRenderer {
        auto scratch = std::make_shared<RenderScratch>();
        // The worker's fonts stay from one image to the next.
        scratch->KeepFonts(kept);
        auto encoder = std::make_shared<LogoEncoder>();
        return [shared, scratch, encoder, scale, strict, prefix](const BatchJob& job, FollowUpLane*) {
            JobOutcome outcome;
            PlannedJob planned{job.Number, job.Title, job.Settings, job.NamedFont, job.Faces, job.Look};
            DatasetImage made = RenderDatasetImage(planned, scale, *shared, *scratch);
            LogoImage& image = made.Image;
            outcome.FontFile = image.FontFile;
            outcome.FallbackFaces = image.FallbackFaces;
            // The runner tells each of these once a run.
            for (const FontNotice& notice : image.Notices) {
                outcome.Notices.push_back(prefix + "warning: " + DescribeFontNotice(notice));
            }
            const LogoLosses& losses = made.Losses;
            if (losses.Any()) {
                outcome.LossReports.push_back(prefix + LogoLossLine(strict, job.Number, job.Title, scale, losses,
                                                                    image.FontFile, "image"));
                if (strict) {
                    std::remove(job.Paths.front().c_str());
                    outcome.LeftOut = true;
                    return outcome;
                }
            }
            // The run checked at its start that it may replace what it
            // finds (--force, --skip-existing), so an image made again
            // replaces the one an earlier run left.
            const Status written =
                WriteLogoFile(*encoder, job.Paths.front(), image.Pixels, TagFor(job.Title, job.Settings, image), true);
            if (!written) {
                outcome.Error = written.Error();
                return outcome;
            }
            outcome.Record = FormatLabelLine(made.Label);
            // The image's memory makes the worker's next one.
            scratch->Recycle(std::move(image));
            return outcome;
        };
    };
}

void Run(const DatasetOptions& options) {
    const bool sharded = !options.Shard.empty();
    const Shard shard = sharded ? ShardOption(options.Shard) : Shard{};
    const uint32_t seed = ParseClockSeed(options.Seed, "--seed");
    const std::vector<std::u16string> titleList =
        options.Titles.empty() ? std::vector<std::u16string>{} : ReadTitlesOption(options.Titles);

    const LogoAssets assets = LoadCommandAssets(options.FontsDir, options.Palette, options.FallbackDir);

    const std::string dir = WithSlash(options.Out);
    MakeFolder(dir + "images");
    const std::string labelsPath =
        dir + (sharded ? "labels.part-" + std::to_string(shard.Index) + "-of-" + std::to_string(shard.Count) + ".jsonl"
                       : std::string("labels.jsonl"));

    // A dataset is never made over one that is there already, unless asked:
    // its images would be replaced and their labels lost. Shards share the
    // folder, so only this run's own files count: its labels (its part
    // file) and the images of its numbers.
    const ImagesFound images = FindShardImages(dir + "images", options.Count, shard);
    if (!options.Force && !options.SkipExisting) {
        const std::string taken = FileExists(labelsPath) ? labelsPath
                                  : !images.Ours.empty() ? dir + DatasetImagePath(images.Ours.front())
                                                         : std::string();
        if (!taken.empty()) {
            FailWork(taken + " exists; it was left as it is (add --force to make the dataset again over it, or "
                         "--skip-existing to resume it)");
        }
    }
    if (options.Force) {
        // Images of this shard beyond --count would be left without a label
        // line: they go. Nothing else is touched.
        for (int32_t number : images.Beyond) {
            const std::string path = dir + DatasetImagePath(number);
            if (std::remove(path.c_str()) != 0) FailWork("cannot remove " + path + ": " + std::strerror(errno));
        }
    }

    // Label lines an earlier run left (its finished file, then its partial
    // one, whose line wins), read alongside the images. The partial file is
    // opened before the new one replaces it and keeps its lines to be read.
    const std::string partialPath = labelsPath + ".partial";
    std::optional<NumberedLines> earlierLabels, earlierPartial;
    if (options.SkipExisting) {
        earlierLabels.emplace(labelsPath, LabelLineNumber);
        earlierPartial.emplace(partialPath, LabelLineNumber);
    }
    std::remove(partialPath.c_str());
    std::ofstream partial(partialPath, std::ios::binary | std::ios::trunc);
    if (!partial) FailWork("cannot create " + partialPath);

    // Image n has the settings and the title of draw n of the seed, or the
    // list's title round again; styles come from a stream of their own, so
    // without --random-style the images are those of a plain dataset of
    // the seed.
    const JobPlan plan(
        DatasetPlanChoices(seed, options.Count, titleList, options.RandomStyle, options.Faces, assets.Palette));
    const auto makeJob = [&](int32_t number) {
        BatchJob job = ToBatchJob(plan.Job(number), {options.Scale});
        job.Paths = {dir + DatasetImagePath(number)};
        return job;
    };

    BatchOptions batch;
    batch.Jobs = JobsOrCores(options.Jobs);
    batch.Part = shard;
    batch.SkipExisting = options.SkipExisting;
    batch.JobNoun = "image";
    const bool progress = isatty(STDERR_FILENO) && options.Count > 1;
    BatchEvents events = ReportOnTerminal(
        progress,
        [&](const BatchJob&, const JobOutcome& outcome) -> std::string {
            if (outcome.LeftOut) return {};
            partial << outcome.Record << '\n' << std::flush;
            return partial ? std::string() : "cannot write " + partialPath;
        },
        "image");
    events.MayKeep = [&](const BatchJob& job, JobOutcome& outcome) {
        std::string line = earlierPartial->Find(job.Number);
        if (line.empty()) line = earlierLabels->Find(job.Number);
        if (line.empty() || !LineDescribes(line, job, options.Scale)) return false;
        outcome.Record = std::move(line);
        return true;
    };
    const BatchResult result =
        RunBatch(options.Count, makeJob, batch,
                 DatasetRenderer(assets, options.Scale, options.Strict, options.Count,
                                 std::min<int64_t>(batch.Jobs, options.Count)),
                 events);
    ClearProgress(progress);
    if (!result.Error.empty()) FailWork(result.Error);
    partial.close();
    if (!partial) FailWork("cannot write " + partialPath);
    std::error_code ec;
    std::filesystem::rename(partialPath, labelsPath, ec);
    if (ec) FailWork("cannot rename " + partialPath + " to " + labelsPath + ": " + ec.message());
    std::cout << labelsPath << "\t" << result.Rendered << " made\t" << result.Skipped << " kept\n";
    if (result.LeftOut > 0) FailStrict(result.LeftOut, "image");
}

void DefineDatasetCommand(CLI::App* sub) {
    auto options = std::make_shared<DatasetOptions>();
    sub->footer(
        "Writes DIR/images/NNNNNNN.png and DIR/labels.jsonl: one JSON object a line per image, in image order,\n"
        "with the image's title, its drawn transcript (what is seen of the title), settings code, font and\n"
        "scale, and per word its text, its tight boxes [x,y,w,h] without and with its shadow (null when nothing\n"
        "of it is in the image), its layer, placement rule, size index and colour, whether the frame edge cut\n"
        "it, whether it is visible and which fraction of it is, and per character its box, whether it is\n"
        "visible and, when not, why (\"drawn\":false and no box for a character that put no pixel in the image).\n"
        "Image n is the same in any run: its settings and title are drawn for image n of --seed alone (or\n"
        "its title is title n of --titles, round again when the list is shorter; titles are counted without\n"
        "the blank and '#' lines). Datasets of different seeds share images only by chance.\n"
        "It runs on --jobs threads, by default every core; the images are the same for any number.\n"
        "--shard I/N makes only the images whose number is I modulo N and writes their labels to\n"
        "DIR/labels.part-I-of-N.jsonl; deploy/slurm/merge.sbatch joins the parts into labels.jsonl.\n"
        "--skip-existing keeps the images an earlier run of the same command finished. A folder that holds this\n"
        "run's labels file or any of its images is not written over without --force, which replaces them and\n"
        "removes the shard's images numbered beyond --count (only files named like dataset images).\n"
        "--random-style gives each image a random style (outline, fill, plate) from a generator of its own, so\n"
        "the settings and titles stay those of the seed; the label's settings code ends in its '~' suffix.\n"
        "An image that lost something (a character without a glyph, a word outside the margin, a word it does\n"
        "not show, or no word shown at all) is told on standard error; with --strict it is left out (no image,\n"
        "no label line, its number not given to another) and the run ends with status 1 and their count.\n"
        "'glyphmint-cli dataset-export' turns the labels into a COCO file or a recognition list.\n"
        "Exit status: 0 done, 1 a file could not be read or written (or is there already) or --strict left\n"
        "images out, 2 bad arguments.");
    AddCountOption(*sub, options->Count, 9999999, "images", "")->required();
    AddSeedOption(*sub, options->Seed, BatchSeedMeaning("image"), true);
    sub->add_option("--out", options->Out, "dataset folder (created if needed)")->required();
    AddTitlesOption(*sub, options->Titles);
    AddScaleOption(*sub, options->Scale, 8, "1");
    AddJobsOption(*sub, options->Jobs);
    AddShardOption(*sub, options->Shard);
    CLI::Option* skip = AddSkipExistingOption(*sub, options->SkipExisting);
    AddForceOption(*sub, options->Force)->excludes(skip);
    AddRandomStyleOption(*sub, options->RandomStyle);
    AddStrictOption(*sub, options->Strict);
    AddAssetOptions(*sub, options->FontsDir, options->Palette, options->FallbackDir);
    AddFaceOptions(*sub, options->Faces);
    OnRun(*sub, [options] {
        ReuseFreedMemory();
        Run(*options);
    });
}

} // namespace

const CommandDefinition DatasetCommand{"dataset", "Make numbered logo images with labels of every word and character.",
                                       DefineDatasetCommand};

} // namespace glyphmint::cli
