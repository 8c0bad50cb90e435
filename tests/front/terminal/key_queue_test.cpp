// Keys that wait for room in the BIOS keyboard buffer: none is lost, none overtakes another.
#include "front/terminal/key_queue.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/machine.h"
#include "pc/pc.h"

namespace {

using front::HostKey;

std::string handedon;  // what deliver saw, in order: the letter of a key, '*' for Scroll Lock

void Deliver(const HostKey& key) {
    if (key.kind == HostKey::Kind::ScrollLock) {
        handedon += '*';
        return;
    }
    handedon += static_cast<char>(key.key & 0xFF);
    pc::PushKey(key.key);
}

HostKey Letter(char c) {
    return {.kind = HostKey::Kind::Key, .key = static_cast<front::BiosKey>(c)};
}

class KeyQueueTest : public testing::Test {
protected:
    void SetUp() override {
        pc::Boot(pc::Settings{.virtualclock = true}, "");
        handedon.clear();
    }
    front::KeyQueue queue;
};

// Forty letters and a Scroll Lock among them, read as a program reads them: fifteen fit at
// once, the rest follow as the buffer empties, every one in its place.
TEST_F(KeyQueueTest, APasteLongerThanTheBufferArrivesWholeAndInOrder) {
    const std::string typed = "the quick brown fox jumps over the lazy ";
    for (size_t i = 0; i < typed.size(); ++i) {
        if (i == 20) front::QueueKey(&queue, {.kind = HostKey::Kind::ScrollLock});
        front::QueueKey(&queue, Letter(typed[i]));
    }
    EXPECT_TRUE(front::FeedKeys(&queue, Deliver));
    EXPECT_EQ(handedon, typed.substr(0, 15));
    EXPECT_FALSE(pc::KeyBufferHasRoom());
    EXPECT_FALSE(front::FeedKeys(&queue, Deliver)) << "a full buffer takes nothing";

    std::string read;
    while (read.size() < typed.size()) {
        read += static_cast<char>(BiosReadKey() & 0xFF);
        front::FeedKeys(&queue, Deliver);
    }
    EXPECT_EQ(read, typed);
    EXPECT_EQ(handedon, typed.substr(0, 20) + "*" + typed.substr(20));
    EXPECT_TRUE(queue.keys.empty());
    EXPECT_FALSE(BiosKeyAvailable());
}

// Scroll Lock and Print Screen need no room in the buffer, but wait for the keys before them.
TEST_F(KeyQueueTest, ALockKeyWaitsForTheKeysBeforeIt) {
    for (char c : std::string(16, 'x')) front::QueueKey(&queue, Letter(c));
    front::QueueKey(&queue, {.kind = HostKey::Kind::ScrollLock});
    front::FeedKeys(&queue, Deliver);
    EXPECT_EQ(handedon, std::string(15, 'x'));
    BiosReadKey();
    EXPECT_TRUE(front::FeedKeys(&queue, Deliver));
    EXPECT_EQ(handedon, std::string(16, 'x') + "*");
}

// A paste of more keys than the queue holds is cut: the first ones arrive in order, the rest
// are thrown away, and a key typed once the program has taken what waited is served.
TEST_F(KeyQueueTest, APasteBeyondTheBoundIsCutAndTheNextKeyServed) {
    std::string typed;
    for (size_t i = 0; i < 3 * front::MOST_QUEUED_KEYS; ++i)
        typed += static_cast<char>('a' + i % 26);
    size_t taken = 0;
    for (char c : typed) taken += front::QueueKey(&queue, Letter(c)) ? 1 : 0;
    EXPECT_EQ(taken, front::MOST_QUEUED_KEYS);
    EXPECT_EQ(queue.dropped, 2 * front::MOST_QUEUED_KEYS);
    std::string read;
    for (;;) {
        front::FeedKeys(&queue, Deliver);
        if (!BiosKeyAvailable()) break;
        read += static_cast<char>(BiosReadKey() & 0xFF);
    }
    EXPECT_EQ(read, typed.substr(0, front::MOST_QUEUED_KEYS));
    EXPECT_TRUE(front::QueueKey(&queue, Letter('q')));
    front::FeedKeys(&queue, Deliver);
    EXPECT_EQ(BiosReadKey() & 0xFF, 'q');
}

}  // namespace
