#include "python/calls/logo_calls.h"

#include "dataset/image_labels.h"
#include "dataset/labels.h"
#include "platform/files.h"
#include "python/calls/call_error.h"
#include "python/calls/code_calls.h"
#include "render/asset_paths.h"
#include "render/job_plan.h"
#include "text/title_list.h"

namespace glyphmint::python {

RenderScratch& ThreadScratch() {
    // A Python thread renders item after item: its fonts stay from one to
    // the next, as much of them as one batch worker keeps (a DataLoader may
    // run many worker processes, each with its own).
    struct KeepingScratch {
        RenderScratch Scratch;
        KeepingScratch() { Scratch.KeepFonts(LongRunningThreadFontLimits(1)); }
    };
    thread_local KeepingScratch kept;
    return kept.Scratch;
}

RenderedLogo RenderCode(const LogoAssets& assets, std::string_view titleUtf8, std::string_view code, int32_t scale) {
    Result<std::u16string> title = TitleFromUtf8(titleUtf8);
    if (!title) throw CallError(CallErrorKind::BadValue, "title: " + title.Error());
    const LogoCode parsed = ReadCode(code);
    if (scale < 1 || scale > 8) {
        throw CallError(CallErrorKind::BadValue, "scale expects a whole number from 1 to 8, got " + std::to_string(scale));
    }
    if (const Status fits = CheckFrameSize(parsed.Look, scale); !fits) {
        throw CallError(CallErrorKind::BadValue, "scale: " + fits.Error());
    }
    if (const Status found = CheckNamedFaces(assets.FontsDir, assets.FallbackDir, parsed.FontFile,
                                             parsed.FallbackFaces, {"pass fonts= the folder that holds it", "pass fonts= a folder that holds them"});
        !found) {
        throw CallError(CallErrorKind::MissingFile, found.Error());
    }
    // The one job of `render --settings CODE`: a code draws with the faces
    // it names, and only those.
    const PlannedJob job = CodeJob(std::move(*title), parsed);

    const LogoRequest request = RequestForJob(job, scale);
    const LogoImage image = RenderLogoImage(request, assets, ThreadScratch());
    RenderedLogo logo;
    logo.Pixels = ToRgba(image.Pixels);
    logo.Tag = TagFor(job.Title, job.Settings, image);
    logo.Scale = scale;
    logo.Code = DrawnCode(job.Settings, image);
    logo.FontFile = image.FontFile;
    logo.Label = dataset::MakeImageLabel(1, job.Title, job.Settings, scale, image);
    logo.Losses = LossesOf(image, request.FallbackSearch);
    logo.LossText = DescribeLosses(logo.Losses, image.FontFile);
    return logo;
}

std::vector<uint8_t> EncodeLogo(const RenderedLogo& logo) {
    Result<std::vector<uint8_t>> bytes = EncodeLogoFile(FromRgba(logo.Pixels), logo.Tag);
    if (!bytes) throw CallError(CallErrorKind::BadValue, bytes.Error());
    return std::move(*bytes);
}

void SaveLogo(const RenderedLogo& logo, const std::string& path, bool replace) {
    const std::vector<uint8_t> bytes = EncodeLogo(logo);
    const Status written = WriteLogoBytes(path, bytes, replace);
    if (written) return;
    // The writer refuses a taken name in the same step as it writes, so a
    // name that is there now is the refusal.
    const bool taken = !replace && FileExists(path);
    throw CallError(taken ? CallErrorKind::FileExists : CallErrorKind::FileSystem,
                    taken ? written.Error() + "; it was left as it is (pass force=True to replace it)"
                          : written.Error());
}

} // namespace glyphmint::python
