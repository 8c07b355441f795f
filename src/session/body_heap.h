#pragma once
// The heap of the records' body bytes: the payloads of content blocks that
// the records copy in themselves (a session file's bodies, copied chunks and
// frames). A large session file puts a gigabyte of fresh memory under its
// bodies, and most of a load's time went into touching that memory page by
// page; here small payloads are cut one after the other from 2 MiB regions
// that are asked to be kept on huge pages, so the kernel maps a region with
// one fault rather than 512.
//
// A payload above 256 KiB, or one the regions cannot place, comes from
// malloc. When a payload does not fit the rest of the region being cut, a
// fresh region takes it and the larger of the two rests left behind is
// filled first by the payloads that fit it. A region whose last payload is
// freed is kept for later payloads (up to 1500 MiB of such regions, the
// memory guard's limit; beyond that it goes back to the system at once).
// Fresh regions come from the platform's ready huge pages (see
// platform::ReadyHugePages), mapped and touched ahead by its worker so that
// the thread cutting payloads does not wait for the kernel to clear their
// pages: one while the worker keeps pace, up to four once a region had to be
// opened with none ready, falling back to one while the next regions find
// theirs ready. A region opened with none ready may be a mapping given back
// lately (platform::AcquireHugePages). ReturnFreedBodyBytes gives the kept
// and the ready regions back, and the pages of a partly freed region that no
// payload touches any more. Space freed inside a region is not cut again.
//
// BodyBytes frees a payload of either origin (and takes over any
// link::BytePtr), so the owner never needs to know where it came from.
// Thread-safe: payloads may be made and freed on any thread.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "link/owned_bytes.h"

namespace velmora::session {

// The size of a region.
constexpr size_t kBodyHeapRegionBytes = size_t{2} << 20;
// The most fresh regions made ready ahead: 8 MiB resident beyond the
// payloads and the kept regions, all that the memory guard's reading is off
// by (2 MiB while the worker keeps pace).
constexpr size_t kBodyHeapReadyRegions = 4;
// How many regions in a row must find one ready before one fewer is kept
// ready (after a region opened with none ready raised them to all four).
constexpr size_t kBodyHeapCalmRegions = 4;

struct FreeBodyBytes {
    FreeBodyBytes() = default;
    FreeBodyBytes(link::FreeBytes) noexcept {}  // NOLINT: takes over malloc'd buffers
    void operator()(uint8_t* bytes) const noexcept;
};

// A payload from AllocateBodyBytes, CopyBodyBytes or malloc.
using BodyBytes = std::unique_ptr<uint8_t[], FreeBodyBytes>;

// `length` uninitialised bytes; null for a length of 0 or when no memory is
// left. Never throws.
BodyBytes AllocateBodyBytes(uint32_t length) noexcept;
// The same, zero-filled (a payload too large for the regions is left to the
// system to clear as it is touched).
BodyBytes AllocateZeroedBodyBytes(uint32_t length) noexcept;
// A copy of `length` bytes at `data`; null for a length of 0, a null `data`
// or no memory.
BodyBytes CopyBodyBytes(const void* data, uint32_t length) noexcept;
// The regions without payloads and the pages of the others that no payload
// touches any more go back to the system (after records were freed in bulk).
void ReturnFreedBodyBytes() noexcept;

// What the regions hold now (tests and benchmarks).
struct BodyHeapFigures {
    size_t Regions = 0;        // regions mapped that payloads are or were cut from
    size_t KeptRegions = 0;    // regions mapped and kept without payloads
    size_t ReadyRegions = 0;   // fresh regions mapped and touched ahead, at most kBodyHeapReadyRegions
    size_t Payloads = 0;       // payloads alive in them
    size_t ReturnedPages = 0;  // 4 KiB pages of mapped regions given back
};
BodyHeapFigures ReadBodyHeapFigures() noexcept;
// Whether `bytes` lie in one of the regions (tests and benchmarks).
bool IsInBodyHeap(const uint8_t* bytes) noexcept;

}  // namespace velmora::session
