#pragma once
// Usage notes in the per-user profile: root integers whose names begin with
// "Tm" (starts, crashes, install kind, captured transactions, features used)
// and their packed summary, the root string "Stat", rewritten after every
// change. A once-per-run block keeps the profile writes rare.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/profile.h"

namespace velmora::ui {

// The once-per-run block: 15 bytes, zero at the start of the run.
//   bytes 0-3   the capture count as kept in memory (unsigned 32-bit)
//   byte 4      the capture count was loaded from the profile this run
//   bytes 5-14  one "handled this run" byte per feature (see UsageFeature)
struct UsageOnceFlags {
    static constexpr size_t kCaptureLoadedByte = 4;

    std::array<uint8_t, 15> bytes{};

    uint32_t CaptureCount() const;
    void SetCaptureCount(uint32_t count);
    bool CaptureLoaded() const { return bytes[kCaptureLoadedByte] != 0; }
};

// The process-wide block, zeroed on first use (thread-safe) and kept for the run.
UsageOnceFlags* GetUsageOnceFlags();

// The features noted once; each value is the feature's byte in UsageOnceFlags.
enum class UsageFeature : uint8_t {
    Https = 5,              // "TmHttps": an https:// transaction was captured
    Advanced = 6,           // "TmAdv": an advanced rule list was opened by its command
    Driver = 7,             // "TmDrv": the engine reported its driver active
    WebSocketMessages = 8,  // "TmMsgWs"
    SseMessages = 9,        // "TmMsgSse"
    GrpcMessages = 10,      // "TmMsgGrpc"
    QuickFilter = 11,       // "TmQfilt": the quick filter text was changed
    FilterOut = 12,         // "TmFout": an HTTP filter rule was saved
    ContextMenu = 13,       // "TmCtx": a sessions grid's row menu was opened
    Composer = 14,          // "TmSubm": the composer sent a request
};

// The root profile value that notes `feature`.
const char* UsageFeatureValueName(UsageFeature feature);

// The usage notes reduced to small codes, in packing order.
struct UsageRecord {
    uint32_t sessions = 0;     // 0, 1, 2 for 2 to 5 starts, 3 for more
    uint32_t driver = 0;       // 0 or 1
    uint32_t certificate = 0;  // 2 when the root certificate file exists, else 1
    uint32_t https = 0;        // 2 when https was captured, else 1
    uint32_t captures = 0;     // 0; 1 for 1 to 99; 2 for 100 to 9999; 3 for more
    uint32_t reserved5 = 0;
    uint32_t install = 0;      // "TmInst" as stored: 1 first run, 2 upgrade
    uint32_t crashed = 0;
    uint32_t advanced = 0;
    uint32_t reserved9 = 0;
    uint32_t reserved10 = 0;
    uint32_t reserved11 = 0;
    uint32_t webSocket = 0;
    uint32_t sse = 0;
    uint32_t grpc = 0;
    uint32_t quickFilter = 0;
    uint32_t filterOut = 0;
    uint32_t contextMenu = 0;
    uint32_t composer = 0;
};

// Reads the "Tm" values of the profile's root (each absent value reads 0).
UsageRecord CollectUsageRecord(const velmora::platform::Profile& profile, bool caCertificatePresent);
// Packs the record into the low 32 bits, each field masked to its width.
uint64_t PackUsageCounters(const UsageRecord& record);
// The "Stat" text: lower-case hexadecimal without leading zeros, locale-free.
std::string FormatUsageStat(uint64_t packed);

// The band of a capture count: 0; 1 to 99; 100 to 9999; above.
uint32_t CaptureCountBand(uint32_t count);

// The usage notes of one profile. Every write of a note is followed by a
// fresh "Stat". All calls come from the UI thread.
class UsageCounters {
public:
    // Tells whether the root certificate file exists (asked at every "Stat").
    using CertificateProbe = std::function<bool()>;

    UsageCounters(velmora::platform::Profile& profile, CertificateProbe isCaCertificatePresent,
                  UsageOnceFlags& flags = *GetUsageOnceFlags());

    // Start-up, once the profile is open: notes a crash of the previous run
    // ("TmCleanExit" 0), marks this run as running, counts the start, sets
    // "TmInst" (1 on a first run, 2 for a new version) and refreshes "Stat".
    void RecordStart(bool firstRun, bool newVersion);
    // Exit: writes the capture count when it was loaded this run, marks the
    // exit clean and refreshes "Stat".
    void RecordExit();

    // Counts one captured transaction (not one replayed from a session file);
    // writes "TmCap" only when the count enters another band.
    void CountCapture();
    // Notes a feature once per run: writes 1 only when the profile reads 0.
    void MarkFeatureUsed(UsageFeature feature);
    // Stream messages of kind 0 WebSocket, 1 Server-Sent Events, 2 gRPC were
    // shown; any other kind is ignored.
    void MarkStreamMessagesSeen(int kind);

    // Rewrites "Stat" from the profile's notes (e.g. after the certificate
    // installation was asked for).
    void StoreUsageStat();
    UsageRecord CollectUsageRecord() const;

    UsageOnceFlags& Flags() { return flags_; }

private:
    velmora::platform::Profile& profile_;
    CertificateProbe isCaCertificatePresent_;
    UsageOnceFlags& flags_;
};

}  // namespace velmora::ui
