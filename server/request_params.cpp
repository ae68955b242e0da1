/*
 * Turns an endpoint's query map into a typed query or a single error naming the parameter to fix.
 * Each Read function builds a Reader with the names it knows, pulls the values through it, checks
 * the frame where a scale is taken and hands the result to Finish. The Reader holds the state they
 * share: the first error recorded. After that its value readers return fallbacks or empty values
 * and its frame checks do nothing, so the Read functions can go straight on without testing each
 * step.
 */
#include "server/request_params.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "render/renderer.h"
#include "state/variation.h"
#include "text/title_list.h"
#include "text/unicode.h"

namespace glyphmint::serve {

namespace {

// A value as a message quotes it: at most 40 bytes, so that a huge value
// does not come back whole, and only printable ASCII, so that the message
// stays one readable line whatever was sent.
std::string Quoted(const std::string& value) {
    // The cut and the replacement work on bytes, not characters: a two-byte UTF-8 letter shows as
    // two question marks, and a value of 41 bytes shows its first 40 followed by three dots.
    std::string shown;
    for (unsigned char c : value.substr(0, 40)) shown += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    return "'" + shown + (value.size() > 40 ? "...'" : "'");
}

ParameterError Bad(const std::string& name, const std::string& message) { return {name, name + " " + message}; }

// Reads one endpoint's parameters: each known at most once, none unknown.
class Reader {
public:
    // Names are checked before any value is read, so an unknown or repeated name is reported ahead
    // of a bad value. The multimap is walked in name order, so of several such names the first in
    // that order is the one reported, not the first in the URL.
    Reader(const QueryMap& query, std::vector<std::string> known) : query_(query), known_(std::move(known)) {
        for (const auto& [name, value] : query_) {
            if (error_) break;
            if (std::find(known_.begin(), known_.end(), name) == known_.end()) {
                std::string list;
                for (const std::string& k : known_) list += (list.empty() ? "" : ", ") + k;
                // The name comes from the client as well, so it is cut to 100 bytes here and goes
                // through Quoted in the message.
                Fail({name.substr(0, 100),
                      Quoted(name) + " is not a parameter here; this endpoint takes " + list});
            } else if (query_.count(name) > 1) {
                Fail(Bad(name, "was given more than once"));
            }
        }
    }

    bool Failed() const { return error_.has_value(); }
    const ParameterError& Error() const { return *error_; }
    // The first error wins; later ones are dropped, so a caller may report without looking whether
    // something failed before.
    void Fail(ParameterError error) {
        if (!error_) error_ = std::move(error);
    }

    // Null means absent, while a parameter sent without a value gives a pointer to an empty
    // string; Title and Code treat the two differently. The pointer is into the caller's map.
    const std::string* Find(const std::string& name) const {
        const auto found = query_.find(name);
        return found == query_.end() ? nullptr : &found->second;
    }

    // A whole number from min to max in plain decimal; `fallback` when absent.
    int32_t Number(const std::string& name, int32_t min, int32_t max, int32_t fallback) {
        const std::string* text = Find(name);
        if (text == nullptr || Failed()) return fallback;
        int32_t value = 0;
        const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
        // from_chars stops at the first character it can't use, so "12x" parses as 12 and is
        // refused only because the end was not reached. The sign test is for "-0", which would
        // otherwise pass as 0 where min is 0, as for download. Leading zeros are accepted: "007"
        // is 7.
        if (text->empty() || ec != std::errc() || end != text->data() + text->size() || value < min || value > max ||
            (*text)[0] == '-') {
            Fail(Bad(name, "expects a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                               ", got " + Quoted(*text)));
            return fallback;
        }
        return value;
    }

    // A batch seed, unsigned 32-bit; none when absent.
    std::optional<uint32_t> Seed(const std::string& name) {
        const std::string* text = Find(name);
        if (text == nullptr || Failed()) return std::nullopt;
        uint32_t value = 0;
        const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
        // No sign test is needed as in Number: from_chars takes no minus for an unsigned type, and
        // 4294967296 fails as out of range rather than wrapping to 0.
        if (text->empty() || ec != std::errc() || end != text->data() + text->size()) {
            Fail(Bad(name, "expects an unsigned 32-bit whole number (0 to 4294967295), got " + Quoted(*text)));
            return std::nullopt;
        }
        return value;
    }

    // A title as the CLI's --title takes it, at most MaxTitleCharacters long.
    std::u16string Title(const std::string& name, bool required) {
        const std::string* text = Find(name);
        if (Failed()) return {};
        if (text == nullptr) {
            if (required) Fail(Bad(name, "is required (it may be empty)"));
            return {};
        }
        Result<std::u16string> title = TitleFromUtf8(*text);
        if (!title) {
            Fail({name, name + ": " + title.Error()});
            return {};
        }
        // Counted in code points, not UTF-16 units, so a character stored as a surrogate pair
        // counts once towards the limit.
        const size_t characters = CodePoints(*title).size();
        if (characters > static_cast<size_t>(MaxTitleCharacters)) {
            Fail(Bad(name, "holds " + std::to_string(characters) + " characters; at most " +
                               std::to_string(MaxTitleCharacters)));
            return {};
        }
        return std::move(*title);
    }

    // Unlike a title, an empty code is refused just as a missing one is. The LogoCode returned on
    // failure is only a placeholder, which Finish discards.
    LogoCode Code(const std::string& name) {
        const std::string* text = Find(name);
        if (Failed()) return {};
        if (text == nullptr || text->empty()) {
            Fail(Bad(name, "is required: a settings code K.S.F.P.L.C.Y.G[@Font.ttf][~style]"));
            return {};
        }
        Result<LogoCode> code = ParseLogoCode(*text);
        if (!code) {
            Fail({name, name + ": " + code.Error()});
            return {};
        }
        return std::move(*code);
    }

    // A frame the render can draw, named after the parameter that chose the
    // scale, as the CLI names --scale.
    void CheckFrame(const Style& look, int32_t scale) {
        if (Failed()) return;
        if (const Status fits = CheckFrameSize(look, scale); !fits) Fail({"scale", "scale: " + fits.Error()});
    }
    // A grid's `frames` frames at `scale` together: at most MaxGridPixels;
    // `smaller` says what the query can make smaller.
    void CheckGridFrames(const Style& look, int32_t scale, int32_t frames, const std::string& smaller) {
        CheckFrame(look, scale);
        if (Failed()) return;
        const FrameSize frame = FrameSizeFor(look, scale);
        if (int64_t{frame.Width} * frame.Height * frames > MaxGridPixels) {
            Fail(Bad("scale", "makes a grid of " + std::to_string(frames) + " frames of " + std::to_string(frame.Width) +
                                  " x " + std::to_string(frame.Height) + ", more than " +
                                  std::to_string(MaxGridPixels / 1000000) + " million pixels in all; choose a smaller " +
                                  smaller));
        }
    }

private:
    // A reference, not a copy: the query map must outlive the Reader.
    const QueryMap& query_;
    std::vector<std::string> known_;
    std::optional<ParameterError> error_;
};

// Value is set only when nothing failed, so a query half filled with fallbacks never reaches the
// caller.
template <class T>
Checked<T> Finish(const Reader& reader, T value) {
    Checked<T> checked;
    if (reader.Failed()) {
        checked.Error = reader.Error();
    } else {
        checked.Value = std::move(value);
    }
    return checked;
}

} // namespace

Checked<GridQuery> ReadGridQuery(const QueryMap& query) {
    Reader reader(query, {"title", "seed", "count", "style", "scale"});
    GridQuery grid;
    grid.Title = reader.Title("title", false);
    // An absent title and an empty one both come back empty, so both ask for generated titles.
    grid.GeneratedTitles = grid.Title.empty();
    grid.Seed = reader.Seed("seed");
    grid.Count = reader.Number("count", 1, MaxGridCount, DefaultGridCount);
    grid.Scale = reader.Number("scale", 1, 8, DefaultScale);
    if (const std::string* style = reader.Find("style"); style != nullptr && !reader.Failed()) {
        if (*style == "random") {
            grid.Styles = StyleMode::Random;
            grid.StyleText = *style;
        } else {
            Result<Style> look = ParseStyle(*style);
            if (!look) {
                reader.Fail({"style", "style: " + look.Error() + " (or 'random' for a random style on each tile)"});
            } else {
                grid.Look = *look;
                // Keeps the parsed style written out again by FormatStyle, not the text that was
                // sent.
                grid.StyleText = FormatStyle(*look);
            }
        }
    }
    // Comes last because it needs the look, the scale and the count together.
    reader.CheckGridFrames(grid.Look, grid.Scale, grid.Count, "scale, canvas or count");
    return Finish(reader, std::move(grid));
}

Checked<VaryQuery> ReadVaryQuery(const QueryMap& query) {
    Reader reader(query, {"title", "code", "parts", "seed", "count", "scale"});
    VaryQuery vary;
    vary.Title = reader.Title("title", true);
    vary.Code = reader.Code("code");
    if (const std::string* parts = reader.Find("parts"); !reader.Failed()) {
        if (parts == nullptr) {
            reader.Fail(Bad("parts", "is required: font, palette, colours, layout, layers, shadow, gaps, style, all "
                                     "or all-but:PARTS"));
        } else {
            const Result<uint32_t> parsed = ParseVaryParts(*parts);
            if (!parsed) {
                reader.Fail({"parts", "parts: " + parsed.Error()});
            } else {
                vary.Parts = *parsed;
                vary.PartsText = *parts;
            }
        }
    }
    vary.Seed = reader.Seed("seed");
    vary.Count = reader.Number("count", 1, MaxVaryCount, DefaultVaryCount);
    vary.Scale = reader.Number("scale", 1, 8, DefaultScale);
    // One frame more than the count, for the original shown beside its variations: 23 variations
    // are checked as 24 frames.
    reader.CheckGridFrames(vary.Code.Look, vary.Scale, vary.Count + 1, "scale or count");
    return Finish(reader, std::move(vary));
}

Checked<LogoQuery> ReadLogoQuery(const QueryMap& query) {
    Reader reader(query, {"title", "code", "scale", "download"});
    LogoQuery logo;
    logo.Title = reader.Title("title", true);
    logo.Code = reader.Code("code");
    logo.Scale = reader.Number("scale", 1, 8, DefaultScale);
    logo.Download = reader.Number("download", 0, 1, 0) == 1;
    reader.CheckFrame(logo.Code.Look, logo.Scale);
    return Finish(reader, std::move(logo));
}

// Takes no scale, so a request that sends one is refused as an unknown parameter; Scale keeps its
// default and Download is always set.
Checked<LogoQuery> ReadBundleQuery(const QueryMap& query) {
    Reader reader(query, {"title", "code"});
    LogoQuery logo;
    logo.Title = reader.Title("title", true);
    logo.Code = reader.Code("code");
    logo.Download = true;
    return Finish(reader, std::move(logo));
}

std::vector<int32_t> BundleScales() { return {1, 4, 8}; }

} // namespace glyphmint::serve
