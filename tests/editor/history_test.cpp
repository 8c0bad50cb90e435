// The recall history: order of texts, re-entry, the ring's wrap and the browse cursor.
#include "editor/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/far_heap.h"
#include "pc/pc.h"

namespace {

std::string Text(const char* s) {
    return s ? s : "(none)";
}

class History : public testing::Test {
protected:
    void Make(int16_t size) { h = NewTHistory(nullptr, size); }
    void TearDown() override {
        if (h) destroy(h, 1);
    }
    void AddAll(std::initializer_list<const char*> texts) {
        for (const char* t : texts) {
            ResetBrowse(h);  // as the editor does on Enter
            Add(h, t);
        }
    }
    std::vector<std::string> Ups(int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.push_back(Text(Older(h)));
        return out;
    }
    std::vector<std::string> Downs(int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.push_back(Text(Newer(h)));
        return out;
    }
    THistory* h = nullptr;
};

using Texts = std::vector<std::string>;

TEST_F(History, UpWalksBackAndStopsAtTheOldestDownComesBackAndClears) {
    Make(10);
    AddAll({"one", "two", "three"});
    EXPECT_EQ(Ups(4), (Texts{"three", "two", "one", "one"}));
    EXPECT_EQ(Downs(4), (Texts{"two", "three", "(none)", "(none)"}));
    // Browsing ended with the last Down: Up begins again at the newest text.
    EXPECT_EQ(Ups(1), (Texts{"three"}));
}

TEST_F(History, ReenteredTextMovesToNewest) {
    Make(10);
    AddAll({"one", "two", "three", "two"});
    EXPECT_EQ(Count(h), 3);
    EXPECT_EQ(Ups(3), (Texts{"two", "three", "one"}));
}

TEST_F(History, ElevenTextsInTenSlotsDropTheFirstAndWrap) {
    Make(10);
    for (int i = 1; i <= 11; ++i) {
        ResetBrowse(h);
        Add(h, ("t" + std::to_string(i)).c_str());
    }
    EXPECT_EQ(Count(h), 10);
    EXPECT_EQ(IsFull(h), 1);
    EXPECT_EQ(Find(h, "t1"), -1);
    EXPECT_EQ(h->next, 1);  // t11 went into slot 0, the ring has wrapped
    Texts expected;
    for (int i = 11; i >= 2; --i) expected.push_back("t" + std::to_string(i));
    expected.push_back("t2");  // stops at the oldest
    EXPECT_EQ(Ups(11), expected);
    EXPECT_EQ(Downs(3), (Texts{"t3", "t4", "t5"}));
}

TEST_F(History, ReentryInAWrappedRingMovesAcrossTheWrap) {
    Make(3);
    AddAll({"a", "b", "c", "d", "b"});  // slots: d, b, c -> b moves after d
    EXPECT_EQ(Ups(3), (Texts{"b", "d", "c"}));
    EXPECT_EQ(Count(h), 3);
}

TEST_F(History, SizeOneKeepsOnlyTheLastText) {
    Make(1);
    AddAll({"first", "second"});
    EXPECT_EQ(Count(h), 1);
    EXPECT_EQ(Ups(2), (Texts{"second", "second"}));
    AddAll({"second"});
    EXPECT_EQ(Count(h), 1);
    EXPECT_EQ(Ups(1), (Texts{"second"}));
}

TEST_F(History, DownBeforeUpAndEmptyHistoryGiveNothing) {
    Make(10);
    EXPECT_EQ(Older(h), nullptr);
    EXPECT_EQ(Newer(h), nullptr);
    AddAll({"one"});
    EXPECT_EQ(Newer(h), nullptr);
}

TEST_F(History, CaseMattersAndEmptyTextsAreIgnored) {
    Make(10);
    AddAll({"Foo", "foo", "", nullptr});
    EXPECT_EQ(Count(h), 2);
    EXPECT_EQ(Find(h, "Foo"), 0);
    EXPECT_EQ(Find(h, "foo"), 1);
    EXPECT_EQ(Find(h, ""), -1);
    EXPECT_EQ(Find(h, nullptr), -1);
    EXPECT_EQ(Find(h, "FOO"), -1);
}

TEST_F(History, TextThatCannotBeCopiedIsForgotten) {
    Make(10);
    AddAll({"one"});
    pc::ResetFarHeap(0);
    AddAll({"two"});
    pc::ResetFarHeap(pc::kDefaultFarHeap);
    EXPECT_EQ(Count(h), 1);
    EXPECT_EQ(Find(h, "two"), -1);
    EXPECT_EQ(Ups(1), (Texts{"one"}));
}

TEST_F(History, DestroyFreesAndClears) {
    Make(4);
    AddAll({"x", "y"});
    THistory kept = *h;
    destroy(h, 0);
    EXPECT_EQ(h->entries, nullptr);
    EXPECT_EQ(h->count, 0);
    EXPECT_EQ(h->size, kept.size);
    farfree(h);
    h = nullptr;
}

TEST(HistoryDeath, SizeBelowOneEndsTheProgram) {
    EXPECT_EXIT(NewTHistory(nullptr, 0), testing::ExitedWithCode(1),
                "History\\(0\\): Size too small \\(min is 1\\)\\.");
}

}  // namespace
