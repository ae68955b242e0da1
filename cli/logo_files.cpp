#include "cli/logo_files.h"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <memory>
#include <vector>

#include "cli/commands.h"
#include "platform/files.h"
#include "platform/png_io.h"
#include "render/logo_memory.h"
#include "render/losses.h"
#include "render/output.h"
#include "text/unicode.h"

namespace glyphmint::cli {

std::string IndexedName(int32_t number, int32_t count, const std::u16string& title, const std::string& code,
                        int32_t scale) {
    std::string digits = std::to_string(number);
    const size_t width = std::max<size_t>(3, std::to_string(count).size());
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    // The slug holds letters, digits and dashes only, and the code (without
    // its font name) digits, '.', '-' and the gap flags: no title can name a
    // path outside the folder.
    return digits + "_" + TitleSlug(title) + "_" + code + "_" + std::to_string(scale) + "x" +
           std::string(FileExtension(ImageFormat::Png));
}

namespace {

std::string CodePoint(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

void AddOnce(std::vector<std::string>& list, std::string item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}

// What the render of one scale could not draw as asked, and what the user
// should be told about the fonts folder.
void Collect(const LogoImage& image, int32_t scale, const std::string& command, JobOutcome& outcome) {
    for (char32_t c : image.MissingGlyphs) AddOnce(outcome.Losses, "missing glyph " + CodePoint(c));
    for (const WordGeometry& word : image.Words) {
        const std::string named = "word " + std::to_string(word.Position + 1) + " '" + Utf16ToUtf8(word.Text) + "'";
        if (!word.Fitted) AddOnce(outcome.Losses, named + " does not keep the margin at scale " + std::to_string(scale));
        if (!word.Visible()) AddOnce(outcome.Losses, named + " is invisible at scale " + std::to_string(scale));
    }
    if (image.Drawn() && image.Blank()) AddOnce(outcome.Losses, "blank logo at scale " + std::to_string(scale));
    for (const FontNotice& notice : image.Notices) {
        AddOnce(outcome.Notices, command + ": warning: " + DescribeFontNotice(notice));
        // Drawn in the built-in font in place of the one picked: a loss.
        AddOnce(outcome.Losses, DescribeFontNotice(notice));
    }
}

} // namespace

namespace {

// Whether --skip-existing may replace `path` with this job's file: it is
// what a cut-short run of the same logo left, not someone else's file.
bool LeftByThisJob(const std::string& path, const BatchJob& job) {
    if (!IsCompletePng(path)) return true;
    // Compared as codes: a file records only the slots a code holds, while a
    // random job's vector also fills slots that nothing reads.
    const Result<RememberedLogo> logo = ReadRememberedLogo(path);
    return logo && logo->Title == job.Title && FormatSettingsCode(logo->Settings) == FormatSettingsCode(job.Settings) &&
           MayHaveDrawn(job.Look, logo->Look);
}

// A job's files between its render and their writing: each size's pixels
// and tag until it is encoded, then its bytes. A lane task and the
// worker touch different sizes, and the vectors never change length.
struct PendingFiles {
    std::vector<Pixmap> Pixels;
    std::vector<PixelRect> Painted; // outside which each size's pixels are 0
    std::vector<LogoTag> Tags;
    std::vector<std::vector<uint8_t>> Bytes;
    std::vector<std::string> Errors; // "" when encoded
    std::vector<uint8_t> Encoded; // not vector<bool>: its bits share bytes
    std::atomic<bool> Abandoned{false}; // --strict left the job out: nothing to encode
    // The worker's scratch, which takes each size's memory back for the
    // next logo once it is encoded.
    std::shared_ptr<RenderScratch> Scratch;

    PendingFiles(size_t sizes, std::shared_ptr<RenderScratch> scratch)
        : Pixels(sizes), Painted(sizes), Tags(sizes), Bytes(sizes), Errors(sizes), Encoded(sizes, 0),
          Scratch(std::move(scratch)) {}

    void Encode(size_t s) {
        // Sizes are encoded on a worker's lane or by the thread that writes
        // the files; each such thread keeps its encoder for the whole run.
        thread_local LogoEncoder encoder;
        Result<std::vector<uint8_t>> encoded = EncodeLogoFile(encoder, Pixels[s], Tags[s]);
        if (encoded) {
            Bytes[s] = std::move(encoded).Value();
        } else {
            Errors[s] = encoded.Error();
        }
        Encoded[s] = 1;
        Scratch->Recycle(std::move(Pixels[s]), Painted[s]);
    }
};

// Writes one encoded file of a job by `writing`'s rules; `path` becomes the
// name written. False with `error` set otherwise.
bool WriteJobFile(const LogoWriting& writing, const BatchJob& job, const PendingFiles& files, size_t s,
                  int32_t& counter, std::string& path, std::string& error) {
    const int32_t scale = job.Scales[s];
    if (!files.Errors[s].empty()) {
        // Named as the file would have been, as the writers that encode do.
        error = (writing.Stamp.empty() ? path : LogoFileName(writing.OutputDir, writing.Stamp, counter, scale)) +
                ": " + files.Errors[s];
        return false;
    }
    const std::vector<uint8_t>& bytes = files.Bytes[s];
    // True when `status` succeeded, else false with its message in `error`.
    const auto report = [&error](const Status& status) {
        if (!status) error = status.Error();
        return status.Ok();
    };
    if (!writing.Stamp.empty()) {
        const Result<std::string> written =
            WriteLogoAtFreeCounter(bytes, writing.OutputDir, writing.Stamp, counter, scale);
        path = written ? *written : std::string();
        if (!written) error = written.Error();
        return written.Ok();
    }
    if (writing.Force) return report(WriteLogoBytes(path, bytes, true));
    const Result<WriteOutcome> outcome = WriteNewFile(path, bytes.data(), bytes.size());
    if (!outcome) return report(glyphmint::Fail(outcome.Error()));
    if (*outcome == WriteOutcome::Written) return true;
    if (writing.ResumeUnfinished && LeftByThisJob(path, job)) return report(WriteLogoBytes(path, bytes, true));
    error = path + " exists; it was left as it is (choose another name, or add --force to replace it)";
    return false;
}

} // namespace

JobRendererFactory LogoFileRenderer(const LogoAssets& assets, const std::string& command,
                                    const LogoWriting& writing, int64_t jobs, int64_t workers) {
    auto shared = std::make_shared<const LogoAssets>(WithFontCatalogue(assets));
    const FontCacheLimits kept = BatchWorkerFontLimits(jobs, workers);
    return [shared, command, writing, kept]() -> JobRenderer {
        // Renders only read the assets; each worker has a scratch of its
        // own, whose frames are reused and whose fonts stay from logo to logo.
        auto scratch = std::make_shared<RenderScratch>();
        scratch->KeepFonts(kept);
        return [shared, scratch, command, writing](const BatchJob& job, FollowUpLane* lane) {
            JobOutcome outcome;
            LogoRequest request;
            request.Title = job.Title;
            request.Settings = job.Settings;
            UseFaces(request, job.NamedFont, job.Faces);
            request.Look = job.Look;
            // Every scale is rendered before any file is written, so that
            // --strict can leave out the whole logo. Each size is encoded
            // as soon as it is drawn, on the lane while the next renders or
            // else here, so that its memory makes the next size.
            auto files = std::make_shared<PendingFiles>(job.Scales.size(), scratch);
            bool lost = false;
            for (size_t s = 0; s < job.Scales.size(); ++s) {
                request.Scale = job.Scales[s];
                LogoImage image = RenderLogoImage(request, *shared, *scratch);
                if (image.Status == RenderStatus::FrameTooLarge) {
                    files->Abandoned = true;
                    outcome.Error = "logo " + std::to_string(job.Number) + ": " + CheckFrameSize(job.Look, request.Scale).Error();
                    return outcome;
                }
                Collect(image, job.Scales[s], command, outcome);
                const LogoLosses losses = LossesOf(image, request.FallbackSearch);
                if (losses.Any()) {
                    lost = true;
                    outcome.LossReports.push_back(command + ": " +
                                                  LogoLossLine(writing.Strict, job.Number, job.Title, job.Scales[s],
                                                               losses, image.FontFile));
                }
                outcome.FontFile = image.FontFile;
                outcome.FallbackFaces = image.FallbackFaces;
                outcome.Look = image.Look;
                // The later sizes draw the style the first one drew, so
                // that the one code the job gives holds for all its files.
                request.Look = image.Look;
                files->Tags[s] = TagFor(job.Title, job.Settings, image);
                files->Pixels[s] = std::move(image.Pixels);
                files->Painted[s] = image.PaintedArea;
                if (lane != nullptr) {
                    lane->Post([files, s] {
                        if (files->Abandoned) {
                            files->Scratch->Recycle(std::move(files->Pixels[s]), files->Painted[s]);
                        } else {
                            files->Encode(s);
                        }
                    });
                } else {
                    files->Encode(s);
                }
            }
            if (lost && writing.Strict) {
                files->Abandoned = true;
                outcome.LeftOut = true;
                return outcome;
            }
            // `job` lives until its outcome is emitted, which is after its Rest.
            outcome.Rest = [files, &job, writing](JobOutcome& done) {
                // The files of one Output/ logo share a counter: the first
                // free one from the job's own, moved on past names others took.
                int32_t counter = job.Number - 1;
                for (size_t s = 0; s < job.Scales.size(); ++s) {
                    if (!files->Encoded[s]) files->Encode(s);
                    std::string path = job.Paths[s];
                    // Set only on failure: a taken Output/ name tried on the
                    // way to a free one is no error.
                    std::string error;
                    if (!WriteJobFile(writing, job, *files, s, counter, path, error)) {
                        done.Error = error;
                        return;
                    }
                    done.Paths.push_back(path);
                }
            };
            return outcome;
        };
    };
}

std::string PrintFileLines(const BatchJob& job, const JobOutcome& outcome) {
    if (outcome.LeftOut) return {};
    const std::string code = OutcomeCode(job, outcome);
    for (const std::string& path : outcome.Skipped || outcome.Paths.empty() ? job.Paths : outcome.Paths) {
        std::cout << path << "\t" << PrintableTitle(job.Title) << "\t" << code << "\n";
    }
    std::cout << std::flush;
    return {};
}

} // namespace glyphmint::cli
