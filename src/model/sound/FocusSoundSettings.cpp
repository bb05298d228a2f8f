/*
 * Gives the sound sources and noise kinds their stored texts, and moves the focus sound choices,
 * with their Spotify part, between records and JSON. FocusSoundSettings::fromJSON() is forgiving
 * about absent keys and unknown choices, while the Spotify part insists on both of its keys.
 * Levels are clamped when read from JSON and again in level(), since levelsByOutput can be changed
 * directly in between.
 */
#include "model/sound/FocusSoundSettings.h"

#include "model/JsonEnum.h"
#include "platform/foundation/Json.h"

namespace orvane {

using platform::json::ObjectReader;
using platform::json::ObjectWriter;

std::string_view toString(FocusSoundSource source) {
    switch (source) {
    case FocusSoundSource::noise: return "noise";
    case FocusSoundSource::youtube: return "youtube";
    case FocusSoundSource::spotify: return "spotify";
    }
    return "noise";
}

// A new source has to be added to allFocusSoundSources as well as to toString(); otherwise its
// stored text would be unknown and fromJSON() would turn it into noise.
std::optional<FocusSoundSource> focusSoundSourceFromString(std::string_view text) {
    for (auto source : allFocusSoundSources)
        if (toString(source) == text) return source;
    return std::nullopt;
}

std::string_view toString(FocusSoundKind kind) {
    switch (kind) {
    case FocusSoundKind::forest: return "forest";
    case FocusSoundKind::white: return "white";
    case FocusSoundKind::pink: return "pink";
    case FocusSoundKind::brown: return "brown";
    }
    // Reached only by a value outside the enumerators, and the same kind that fromJSON() falls
    // back to.
    return "forest";
}

std::optional<FocusSoundKind> focusSoundKindFromString(std::string_view text) {
    for (auto kind : allFocusSoundKinds)
        if (toString(kind) == text) return kind;
    return std::nullopt;
}

SpotifySoundSettings SpotifySoundSettings::fromJSON(const Json& json) {
    ObjectReader r(json, "SpotifySoundSettings");
    // The braces fill the fields by position, so the two reads must keep the order in which the
    // struct declares them.
    return SpotifySoundSettings{r.required<std::string>("playlist"), r.required<bool>("hasConsented")};
}

Json SpotifySoundSettings::toJSON() const {
    return ObjectWriter("SpotifySoundSettings").set("playlist", playlist).set("hasConsented", hasConsented).take();
}

FocusSoundSettings FocusSoundSettings::fromJSON(const Json& json) {
    ObjectReader r(json, "FocusSoundSettings");
    FocusSoundSettings s;
    s.isEnabled = r.value<bool>("isEnabled", false);
    s.hasAcknowledgedSetup = r.value<bool>("hasAcknowledgedSetup", false);
    // An unknown kind or source is a choice this build does not offer: fall back rather than
    // lose the rest of the user's settings.
    if (auto kind = r.optional<std::string>("noiseKind")) s.noiseKind = focusSoundKindFromString(*kind).value_or(FocusSoundKind::forest);
    s.levelsByOutput = r.value<std::map<std::string, double>>("levelsByOutput", {});
    // Changes the map entries in place through the reference: a stored level of 1.7 becomes 1.
    for (auto& [output, level] : s.levelsByOutput) level = clampedSoundLevel(level);
    // An absent source keeps the default and an unknown text becomes noise, so both end the same
    // way; only an exact known text selects another source.
    if (auto source = r.optional<std::string>("source")) s.source = focusSoundSourceFromString(*source).value_or(FocusSoundSource::noise);
    // A part that is present replaces the default one whole; an absent part leaves it as built.
    if (auto youtube = r.optional<YouTubeSoundSettings>("youtube")) s.youtube = std::move(*youtube);
    if (auto spotify = r.optional<SpotifySoundSettings>("spotify")) s.spotify = std::move(*spotify);
    return s;
}

Json FocusSoundSettings::toJSON() const {
    return ObjectWriter("FocusSoundSettings")
        .set("isEnabled", isEnabled)
        .set("hasAcknowledgedSetup", hasAcknowledgedSetup)
        .setJson("noiseKind", json_enum::encode(noiseKind))
        .set("levelsByOutput", levelsByOutput)
        .setJson("source", json_enum::encode(source))
        .set("youtube", youtube)
        .set("spotify", spotify)
        .take();
}

// Callers must tell an empty result from 0: the first means that no level was ever stored for the
// output, the second is a stored level of silence.
std::optional<double> FocusSoundSettings::level(const std::string& outputID) const {
    auto it = levelsByOutput.find(outputID);
    if (it == levelsByOutput.end()) return std::nullopt;
    return clampedSoundLevel(it->second);
}

} // namespace orvane
