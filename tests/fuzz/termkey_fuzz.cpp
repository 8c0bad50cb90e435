// The terminal's key decoder on arbitrary bytes, fed in chunks as reads from a terminal come:
// it must take every byte sooner or later (never stay full of a sequence it cannot end), and
// every key it hands on must be a pair the BIOS could have stored.
//
// Input: a byte of choices (bits 0-2 the terminal type, bits 3-7 the chunk size less one),
// then the bytes the terminal sends.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "front/terminal/input.h"

namespace {

constexpr const char* kTerms[] = {"xterm", "xterm-256color", "tmux-256color", "screen",
                                  "linux", "vt100",          "rxvt",          "dumb"};

[[noreturn]] void Fail(const char* what, long a = 0) {
    std::fprintf(stderr, "termkey_fuzz: %s (%ld)\n", what, a);
    std::abort();
}

// A decoder of its own for each input, so that a finding never depends on the inputs before.
struct Decoder {
    front::KeyDecoder d;
    explicit Decoder(size_t which) : d(front::NewKeyDecoder(kTerms[which], 0)) {
        if (d.termkey == nullptr) Fail("no decoder", static_cast<long>(which));
    }
    ~Decoder() { front::FreeKeyDecoder(&d); }
};

void CheckKey(const front::HostKey& key) {
    using Kind = front::HostKey::Kind;
    if (key.kind != Kind::Key) {
        if (key.key != 0 || key.alt) Fail("a special key carries a pair", key.key);
        return;
    }
    // 0000 in the keyboard buffer would read as an extended key with scan code 0.
    if (key.key == 0) Fail("key pair 0000");
}

// Drains what the decoder has complete; forced, also what it holds back as a possible start.
size_t Drain(front::KeyDecoder& d, bool force, size_t& keys) {
    size_t n = 0;
    while (auto key = front::NextTerminalKey(&d, force)) {
        CheckKey(*key);
        if (++n > 1'000'000) Fail("endless keys");
    }
    keys += n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Decoder decoder(data[0] & 7);
    front::KeyDecoder& d = decoder.d;
    const size_t chunk = (data[0] >> 3) + 1u;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t n = size - 1;
    size_t keys = 0;
    for (size_t fed = 0; fed < n;) {
        const size_t want = std::min(chunk, n - fed);
        size_t took = front::FeedKeyBytes(&d, bytes + fed, want);
        Drain(d, false, keys);
        if (took == 0) {
            // Full of a sequence: the display forces it once the wait is over.
            Drain(d, true, keys);
            took = front::FeedKeyBytes(&d, bytes + fed, want);
            if (took == 0) Fail("the decoder takes no more bytes", static_cast<long>(fed));
            Drain(d, false, keys);
        }
        fed += took;
    }
    // The wait for the rest of a sequence runs out: everything left comes out now.
    Drain(d, true, keys);
    Drain(d, true, keys);
    if (front::KeyBytesPending(&d)) Fail("bytes still pending after forcing");
    if (termkey_get_buffer_remaining(d.termkey) != termkey_get_buffer_size(d.termkey))
        Fail("bytes left in the decoder after forcing");
    if (keys > n) Fail("more keys than bytes", static_cast<long>(keys));
    return 0;
}
