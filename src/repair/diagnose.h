#pragma once
// Tells a healthy MP4 from one the camera never finished (power lost, card
// pulled): the top-level atom headers only, no media decoded, so the folder
// reader and the engine ask it of every doubtful file. No FFmpeg.

#include <cstdint>
#include <string>

class ByteSource;

namespace repair {

enum class Damage {
    kNone,         // a whole atom chain with its index and media data
    kNotMp4,       // no atom chain at all (or nothing readable)
    kNoMediaData,  // atoms, but no "mdat": nothing to recover
    kIndexMissing, // "mdat" whole or cut, and no "moov" after it
    kIndexCut,     // a "moov" that runs past the end of the file
    kMediaCut,     // an "mdat" that runs past the end of the file
};

struct Diagnosis {
    Damage damage = Damage::kNotMp4;
    std::int64_t fileSize = 0;
    // The media data present in the file: from the first byte after the
    // "mdat" header to the end of the atom or of the file, whichever comes
    // first. 0 and 0 without an "mdat".
    std::int64_t mediaStart = 0;
    std::int64_t mediaEnd = 0;
    // Where the index ("moov") starts, -1 without one; whether it lies before
    // the media data (the camera writes it after).
    std::int64_t indexStart = -1;
    bool indexFirst = false;

    // Cut off while the camera wrote it: media data there, the index missing
    // or short, or the media data short.
    bool Cut() const
    {
        return damage == Damage::kIndexMissing || damage == Damage::kIndexCut || damage == Damage::kMediaCut;
    }
};

Diagnosis Diagnose(ByteSource& source);
// Opened, read and closed here; kNotMp4 when it cannot be opened.
Diagnosis Diagnose(const std::string& path);

// What happened, in one sentence for the user: "The recording was cut off
// before the camera finished it: its index is missing." Empty for kNone.
std::string DamageText(const Diagnosis& diagnosis);

}  // namespace repair
