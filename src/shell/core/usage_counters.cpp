/*
 * Keeps usage notes as root profile integers and summarises them into the packed hexadecimal
 * string Stat. RecordStart and RecordExit frame a run through the TmCleanExit note, so a start
 * that finds it 0 sees a run that did not exit. Between them, CountCapture, MarkFeatureUsed and
 * MarkStreamMessagesSeen note activity. The once-per-run UsageOnceFlags block holds the capture
 * count in memory and a handled byte per feature, so repeated events cost no profile reads or
 * writes. Each note written by these methods is followed by StoreUsageStat, which collects a
 * UsageRecord, packs it with the kPackedFields table and formats it.
 */
#include "shell/core/usage_counters.h"

#include <charconv>
#include <cstring>
#include <utility>

namespace velmora::ui {
using namespace velmora::platform;


namespace {

constexpr const char* kRoot = "";
constexpr const char* kSessions = "TmSessions";
constexpr const char* kCleanExit = "TmCleanExit";
constexpr const char* kCrashed = "TmCrashed";
constexpr const char* kInstall = "TmInst";
constexpr const char* kCaptures = "TmCap";
constexpr const char* kStat = "Stat";

// What a note, a 32-bit value, may be stored as: any signed or unsigned
// 32-bit number.
constexpr ProfileIntRange kNoteRange{ProfileIntRange::Of<int32_t>().low, ProfileIntRange::Of<uint32_t>().high};

// The notes are 32-bit unsigned values: a stored signed one reads as its bits
// (-1 as 0xFFFFFFFF, as the unsigned comparisons of the bands expect); one
// beyond kNoteRange as the nearest end of it, so a huge count stays many and a
// note that is not 0 never wraps onto 0. A value of another type reads as
// `fallback`.
uint32_t ReadNote(const Profile& profile, const char* name, uint32_t fallback = 0) {
    return static_cast<uint32_t>(profile.GetIntClamped(kRoot, name, fallback, kNoteRange));
}

// The value is passed as the full 32-bit unsigned number, which kNoteRange lets ReadNote take back
// unclamped.
void WriteNote(Profile& profile, const char* name, uint32_t value) {
    profile.WriteInt(kRoot, name, value);
}

// Reduces any note to a 0 or 1 flag, so a stored 5 packs the same as 1.
uint32_t NonZero(const Profile& profile, const char* name) {
    return ReadNote(profile, name) != 0 ? 1 : 0;
}

uint32_t FeatureNoted(const Profile& profile, UsageFeature feature) {
    return NonZero(profile, UsageFeatureValueName(feature));
}

// Example: 0 and 1 stay as they are, 3 starts give band 2, and 6 give band 3.
uint32_t SessionsBand(uint32_t starts) {
    if (starts <= 1) return starts;
    return starts <= 5 ? 2 : 3;
}

// One row of the packing table: the record field, its bit offset, and the mask that limits it to
// its width.
struct PackedField {
    uint32_t UsageRecord::*field;
    unsigned shift;
    uint32_t mask;
};

// Bit 0 is the least significant. The driver field is two bits wide, of
// which only the lower one is used.
constexpr PackedField kPackedFields[] = {
    {&UsageRecord::sessions, 0, 3},      {&UsageRecord::driver, 2, 1},
    {&UsageRecord::certificate, 4, 3},   {&UsageRecord::https, 6, 3},
    {&UsageRecord::captures, 8, 3},      {&UsageRecord::reserved5, 10, 3},
    {&UsageRecord::install, 12, 3},      {&UsageRecord::crashed, 14, 1},
    {&UsageRecord::advanced, 15, 1},     {&UsageRecord::reserved9, 16, 15},
    {&UsageRecord::reserved10, 20, 3},   {&UsageRecord::reserved11, 22, 7},
    {&UsageRecord::webSocket, 25, 1},    {&UsageRecord::sse, 26, 1},
    {&UsageRecord::grpc, 27, 1},         {&UsageRecord::quickFilter, 28, 1},
    {&UsageRecord::filterOut, 29, 1},    {&UsageRecord::contextMenu, 30, 1},
    {&UsageRecord::composer, 31, 1},
};

}  // namespace

// The first four bytes are copied as a host-order uint32; memcpy avoids alignment and aliasing
// rules on the byte array.
uint32_t UsageOnceFlags::CaptureCount() const {
    uint32_t count;
    std::memcpy(&count, bytes.data(), sizeof count);
    return count;
}

void UsageOnceFlags::SetCaptureCount(uint32_t count) {
    std::memcpy(bytes.data(), &count, sizeof count);
}

// A function-local static, so every UsageCounters built with the default argument shares one block
// for the run.
UsageOnceFlags* GetUsageOnceFlags() {
    static UsageOnceFlags flags;
    return &flags;
}

const char* UsageFeatureValueName(UsageFeature feature) {
    switch (feature) {
        case UsageFeature::Https: return "TmHttps";
        case UsageFeature::Advanced: return "TmAdv";
        case UsageFeature::Driver: return "TmDrv";
        case UsageFeature::WebSocketMessages: return "TmMsgWs";
        case UsageFeature::SseMessages: return "TmMsgSse";
        case UsageFeature::GrpcMessages: return "TmMsgGrpc";
        case UsageFeature::QuickFilter: return "TmQfilt";
        case UsageFeature::FilterOut: return "TmFout";
        case UsageFeature::ContextMenu: return "TmCtx";
        case UsageFeature::Composer: return "TmSubm";
    }
    return "";
}

// Example: 99 gives band 1, 100 gives band 2 and 10000 gives band 3; CountCapture writes the count
// only when it crosses these boundaries.
uint32_t CaptureCountBand(uint32_t count) {
    if (count == 0) return 0;
    if (count <= 99) return 1;
    return count <= 9999 ? 2 : 3;
}

UsageRecord CollectUsageRecord(const Profile& profile, bool caCertificatePresent) {
    UsageRecord r;
    r.sessions = SessionsBand(ReadNote(profile, kSessions));
    r.driver = FeatureNoted(profile, UsageFeature::Driver);
    // The certificate and https codes are 1 or 2, never 0, so every collected record has bits in
    // both fields.
    r.certificate = caCertificatePresent ? 2 : 1;
    r.https = FeatureNoted(profile, UsageFeature::Https) ? 2 : 1;
    r.captures = CaptureCountBand(ReadNote(profile, kCaptures));
    // The install kind is taken as stored; packing keeps only its low two bits.
    r.install = ReadNote(profile, kInstall);
    r.crashed = NonZero(profile, kCrashed);
    r.advanced = FeatureNoted(profile, UsageFeature::Advanced);
    r.webSocket = FeatureNoted(profile, UsageFeature::WebSocketMessages);
    r.sse = FeatureNoted(profile, UsageFeature::SseMessages);
    r.grpc = FeatureNoted(profile, UsageFeature::GrpcMessages);
    r.quickFilter = FeatureNoted(profile, UsageFeature::QuickFilter);
    r.filterOut = FeatureNoted(profile, UsageFeature::FilterOut);
    r.contextMenu = FeatureNoted(profile, UsageFeature::ContextMenu);
    r.composer = FeatureNoted(profile, UsageFeature::Composer);
    return r;
}

// Example: sessions 2, certificate 2, https 1 and all else 0 pack to 2 | 2<<4 | 1<<6 = 0x62. The
// table's fields fill bits 0 to 31 without overlap, so the upper 32 bits stay 0.
uint64_t PackUsageCounters(const UsageRecord& record) {
    uint64_t packed = 0;
    for (const PackedField& f : kPackedFields) {
        packed |= static_cast<uint64_t>(record.*f.field & f.mask) << f.shift;
    }
    return packed;
}

std::string FormatUsageStat(uint64_t packed) {
    char text[24] = {};
    // Base-16 to_chars writes lower-case digits with no prefix; 24 bytes hold the up to 16 digits
    // of any 64-bit value.
    const auto result = std::to_chars(text, text + sizeof text, packed, 16);
    return std::string(text, result.ptr);
}

UsageCounters::UsageCounters(Profile& profile, CertificateProbe isCaCertificatePresent,
                             UsageOnceFlags& flags)
    : profile_(profile), isCaCertificatePresent_(std::move(isCaCertificatePresent)), flags_(flags) {}

UsageRecord UsageCounters::CollectUsageRecord() const {
    // An empty probe counts as no certificate.
    const bool certificate = isCaCertificatePresent_ && isCaCertificatePresent_();
    return ui::CollectUsageRecord(profile_, certificate);
}

void UsageCounters::StoreUsageStat() {
    profile_.WriteString(kRoot, kStat, FormatUsageStat(PackUsageCounters(CollectUsageRecord())));
}

void UsageCounters::RecordStart(bool firstRun, bool newVersion) {
    // The fallback 1 makes a profile without TmCleanExit, as on a first run, count as a clean exit
    // rather than a crash. Writing 0 next leaves a mark that only RecordExit clears, so a run that
    // never reaches RecordExit is seen as crashed at the following start.
    if (ReadNote(profile_, kCleanExit, 1) == 0) WriteNote(profile_, kCrashed, 1);
    WriteNote(profile_, kCleanExit, 0);
    WriteNote(profile_, kSessions, ReadNote(profile_, kSessions) + 1);
    if (firstRun) WriteNote(profile_, kInstall, 1);
    else if (newVersion) WriteNote(profile_, kInstall, 2);
    StoreUsageStat();
}

void UsageCounters::RecordExit() {
    // Not loaded means no capture was counted this run, and the block's zero count would overwrite
    // the stored one.
    if (flags_.CaptureLoaded()) WriteNote(profile_, kCaptures, flags_.CaptureCount());
    WriteNote(profile_, kCleanExit, 1);
    StoreUsageStat();
}

void UsageCounters::CountCapture() {
    if (!flags_.CaptureLoaded()) {
        // Loaded once per run from the profile; after that the count is kept in memory and written
        // only at band changes and at exit.
        flags_.SetCaptureCount(ReadNote(profile_, kCaptures));
        flags_.bytes[UsageOnceFlags::kCaptureLoadedByte] = 1;
    }
    const uint32_t before = flags_.CaptureCount();
    const uint32_t after = before + 1;  // wraps at 2^32 into band 0
    flags_.SetCaptureCount(after);
    // Example: going from 99 to 100 moves from band 1 to 2 and writes TmCap; going from 100 to 101
    // writes nothing.
    if (CaptureCountBand(after) != CaptureCountBand(before)) {
        WriteNote(profile_, kCaptures, after);
        StoreUsageStat();
    }
}

void UsageCounters::MarkFeatureUsed(UsageFeature feature) {
    // The enum's value is the feature's byte index, 5 to 14 in the block, so later calls this run
    // return before touching the profile.
    uint8_t& handled = flags_.bytes[static_cast<size_t>(feature)];
    if (handled) return;
    handled = 1;
    const char* name = UsageFeatureValueName(feature);
    // Already noted in an earlier run, so there is nothing to write and Stat already shows it.
    if (ReadNote(profile_, name) != 0) return;
    WriteNote(profile_, name, 1);
    StoreUsageStat();
}

void UsageCounters::MarkStreamMessagesSeen(int kind) {
    switch (kind) {
        case 0: MarkFeatureUsed(UsageFeature::WebSocketMessages); break;
        case 1: MarkFeatureUsed(UsageFeature::SseMessages); break;
        case 2: MarkFeatureUsed(UsageFeature::GrpcMessages); break;
        default: break;
    }
}

}  // namespace velmora::ui
