// The loader of the host's libraries: the reasons it gives when a library or one of its calls
// is missing, a failed load that is not remembered, and one binding for the rest of the process.
#include "pc/host_library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// Two calls of the C library, which every process of the host has loaded.
struct LibcCalls {
    // decltype takes the pointer's type from the C header's own declaration, so a call through the
    // field is checked like a direct one.
    decltype(&getpid) get_pid;
    decltype(&strlen) str_len;
};

void BindLibc(pc::HostLibrary* library, LibcCalls* c) {
    pc::BindHostCall(library, "getpid", &c->get_pid);
    pc::BindHostCall(library, "strlen", &c->str_len);
}

// The reason's wording belongs to the host's loader, so only the fixed prefix is compared. A text
// longer than the prefix shows that some reason follows it.
TEST(HostLibrary, AMissingLibraryIsNamedWithTheLoadersReason) {
    pc::HostCalls<LibcCalls> host{"libvexo-no-such-library.so.7", {}, false};
    char why[256] = "";
    EXPECT_EQ(pc::LoadHostCalls(&host, BindLibc, why, sizeof why), nullptr);
    const std::string prefix = "cannot load libvexo-no-such-library.so.7: ";
    EXPECT_EQ(std::string(why).substr(0, prefix.size()), prefix);
    EXPECT_GT(std::strlen(why), prefix.size()) << "the loader's own reason is missing";
    EXPECT_FALSE(host.loaded);
}

TEST(HostLibrary, TheFirstMissingCallIsNamedAndNothingIsKept) {
    pc::HostCalls<LibcCalls> host{"libc.so.6", {}, false};
    int looked_up_after = 0;
    // The two made-up names borrow str_len as their target, which does no harm because nothing
    // calls it in this test.
    auto bind = [&](pc::HostLibrary* library, LibcCalls* c) {
        pc::BindHostCall(library, "getpid", &c->get_pid);
        pc::BindHostCall(library, "vexo_no_such_call", &c->str_len);
        // The C library does have strlen, so a null here can only come from the miss just before
        // it.
        void* later = pc::HostLibraryCall(library, "strlen");
        if (later != nullptr) looked_up_after++;
        pc::BindHostCall(library, "vexo_nor_this_one", &c->str_len);
    };
    char why[256] = "";
    EXPECT_EQ(pc::LoadHostCalls(&host, bind, why, sizeof why), nullptr);
    EXPECT_STREQ(why, "libc.so.6 has no vexo_no_such_call");
    EXPECT_EQ(looked_up_after, 0) << "calls were looked up after one was missing";
    EXPECT_FALSE(host.loaded);
    // getpid was found before the miss, so a null here shows that a half-filled table does not
    // reach host.calls.
    EXPECT_EQ(host.calls.get_pid, nullptr);
}

TEST(HostLibrary, ALoadThatFailedIsTriedAgain) {
    pc::HostCalls<LibcCalls> host{"libc.so.6", {}, false};
    bool complete = false;
    // complete is captured by reference: the same binder fails on the first load and succeeds on
    // the second, with the same host object.
    auto bind = [&](pc::HostLibrary* library, LibcCalls* c) {
        BindLibc(library, c);
        if (!complete) pc::BindHostCall(library, "vexo_no_such_call", &c->str_len);
    };
    // A caller that wants no reason passes null and size 0, and the load must still fail cleanly.
    EXPECT_EQ(pc::LoadHostCalls(&host, bind, nullptr, 0), nullptr);
    complete = true;
    char why[64] = "";
    const LibcCalls* calls = pc::LoadHostCalls(&host, bind, why, sizeof why);
    ASSERT_NE(calls, nullptr) << why;
    EXPECT_EQ(calls->str_len("four"), 4u);
}

TEST(HostLibrary, TheCallsAreBoundOnceAndWork) {
    pc::HostCalls<LibcCalls> host{"libc.so.6", {}, false};
    int binds = 0;
    auto bind = [&](pc::HostLibrary* library, LibcCalls* c) {
        binds++;
        BindLibc(library, c);
    };
    char why[64] = "";
    const LibcCalls* first = pc::LoadHostCalls(&host, bind, why, sizeof why);
    ASSERT_NE(first, nullptr) << why;
    EXPECT_EQ(first->get_pid(), getpid());
    // The same pointer, with the count still at 1, shows that the second load hands back the
    // stored table without running bind.
    EXPECT_EQ(pc::LoadHostCalls(&host, bind, why, sizeof why), first);
    EXPECT_EQ(binds, 1);
}

}  // namespace
