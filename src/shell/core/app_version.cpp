/*
 * Supplies the build's version text and title, compares four-part versions numerically, and
 * derives a machine identifier for this program by keyed hashing of the machine id file with
 * GLib's HMAC. The version text comes from VELMORA_VERSION, and compilation stops when the build
 * does not define it.
 */
#include "shell/core/app_version.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace velmora::ui {

#ifndef VELMORA_VERSION
#error "VELMORA_VERSION must be set by the build"
#endif

namespace {

// The key that makes the machine identifier ours alone.
constexpr char kMachineIdKey[] = "velmora-machine-id/1";

bool ParseVersion(const std::string& text, std::array<int, 4>& parts) {
    return std::sscanf(text.c_str(), "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]) == 4;
}

}  // namespace

std::string GetFileVersionString() { return VELMORA_VERSION; }

std::string GetAppVersionTitle() { return "Velmora " + GetFileVersionString(); }

bool CompareVersions(const std::string& a, const std::string& b, int& result) {
    std::array<int, 4> left{}, right{};
    // The result is written only after both texts parse, which leaves the caller's value untouched
    // on failure.
    if (!ParseVersion(a, left) || !ParseVersion(b, right)) return false;
    result = 0;
    for (size_t i = 0; i < left.size(); ++i) {
        if (left[i] != right[i]) {
            result = left[i] < right[i] ? -1 : 1;
            break;
        }
    }
    return true;
}

std::string ReadMachineGuid(const std::string& machineIdPath) {
    std::ifstream file(machineIdPath, std::ios::binary);
    if (!file) return {};
    std::string machineId((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return {};
    while (!machineId.empty() && (machineId.back() == '\n' || machineId.back() == '\r')) machineId.pop_back();

    GHmac* hmac = g_hmac_new(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(kMachineIdKey),
                             sizeof kMachineIdKey - 1);
    g_hmac_update(hmac, reinterpret_cast<const guchar*>(machineId.data()), static_cast<gssize>(machineId.size()));
    std::array<guint8, 32> digest{};
    gsize length = digest.size();
    g_hmac_get_digest(hmac, digest.data(), &length);
    g_hmac_unref(hmac);
    // Overwrites the raw id in the local string once the digest has been taken.
    std::fill(machineId.begin(), machineId.end(), '\0');

    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    // Uses only the first 16 of the 32 digest bytes, each written high nibble first, so a byte
    // 0x3f gives "3f".
    for (size_t i = 0; i < 16; ++i) {
        id += kHex[digest[i] >> 4];
        id += kHex[digest[i] & 15];
    }
    return id;
}

}  // namespace velmora::ui
