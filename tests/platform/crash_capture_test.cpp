// Faults in forked children reach the exception filter with the right code, address, registers
// and stack, then end the child by the original signal.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/services/crash_capture.h"
#include "platform/w32/crash.h"
#include "platform/w32/crt_kernel.h"
#include "platform/w32/kernel.h"

// The faulting functions have external linkage, so that their names are in the program's
// exported symbols for the stack walk.
volatile int gCrashTestZero = 0;
// Being volatile, it is read afresh at each level of the recursion, so the compiler can't treat
// the recursion as certain to be endless.
volatile bool gCrashTestForever = true;

// Kept out of line so that it has a frame of its own, which the stack walk must find just above
// FaultNow.
__attribute__((noinline)) void CrashTestStore() {
  w32::crash::FaultNow();
}

// The undefined behaviour sanitizer would report the division itself. With it off, the processor
// raises the fault, which arrives as SIGFPE.
__attribute__((noinline, no_sanitize("undefined"))) int CrashTestDivide() {
  return 1000 / gCrashTestZero;
}

__attribute__((noinline)) void CrashTestTrap() { __builtin_trap(); }

__attribute__((noinline)) void CrashTestAbort() { std::abort(); }

// Reading pad after the inner call keeps this from becoming a tail call, so each level really uses
// up stack. It runs until the stack overflows.
__attribute__((noinline)) int CrashTestRecurse(int depth) {
  volatile char pad[512];
  pad[depth % 512] = static_cast<char>(depth);
  if (gCrashTestForever) return CrashTestRecurse(depth + 1) + pad[depth % 512];
  return pad[0];
}

// Loads a known value into RAX and stores through it into a page with no access.
__attribute__((noinline)) void CrashTestKnownRegister() {
  // PROT_NONE makes the page exist but refuse access, so the store below is certain to fault.
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // Listing rax as clobbered keeps the compiler from passing the page address in it, where the
  // first instruction would overwrite it.
  asm volatile(
      "movabsq $0x1122334455667788, %%rax\n\t"
      "movq %%rax, (%0)\n\t" ::"r"(page)
      : "rax", "memory");
}

namespace {

// Writes straight to descriptor 2, with no buffer that could be lost when the process dies. The
// death tests match their patterns against this stream.
void Say(const std::string& text) {
  const ssize_t ignored = write(2, text.data(), text.size());
  (void)ignored;
}

// Prints what the report needs, one field a line.
w32::LONG DescribingFilter(w32::EXCEPTION_POINTERS* pointers) {
  const w32::EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
  const w32::CONTEXT& context = *pointers->ContextRecord;
  char line[256];
  std::snprintf(line, sizeof line, "code=%08X\n", record.ExceptionCode);
  Say(line);
  // This line and the two checks after it print when the condition holds, so a wrong register
  // shows up as a missing line in the pattern match.
  if (reinterpret_cast<std::uint64_t>(record.ExceptionAddress) == context.Rip) Say("rip=address\n");
  if (context.Rax == 0x1122334455667788ull) Say("rax=known\n");
  if (context.Rsp != 0 && context.SegCs != 0) Say("stack+cs\n");
  Say(w32::crash::OnMainThread() ? "thread=main\n" : "thread=other\n");
  const w32::crash::ModuleAddress where = w32::crash::FindModuleAddress(context.Rip);
  Say(std::string("module=") + where.moduleFile + "\n");
  std::uint64_t pcs[64];
  const std::size_t count = w32::crash::WalkFaultStack(context, pcs, 64);
  for (std::size_t i = 0; i < count && i < 6; ++i) {
    std::string name;
    std::uint64_t displacement = 0;
    // The last argument is false for the faulting address and true for the callers. Theirs are
    // return addresses, which lie after the call instruction and can fall beyond the end of the
    // calling function.
    if (w32::crash::FunctionName(pcs[i], name, displacement, i > 0)) Say("frame=" + name + "\n");
  }
  Say("end\n");
  // Lets the fault take its normal course, so the child still dies by the original signal, as the
  // tests require.
  return w32::EXCEPTION_CONTINUE_SEARCH;
}

void Install() { w32::SetUnhandledExceptionFilter(DescribingFilter); }

// Runs body on a second thread, while the calling thread sleeps for good. The process therefore
// ends by the fault in body. The function pointer travels through the thread's void* argument, so
// body can't carry captures.
void OnThread(void (*body)()) {
  w32::_beginthread([](void* raw) { reinterpret_cast<void (*)()>(raw)(); }, 0,
                    reinterpret_cast<void*>(body));
  for (;;) w32::Sleep(1000);
}

class CrashCapture : public ::testing::Test {
 protected:
  // The threadsafe style runs the test program anew for each child instead of just continuing a
  // forked copy.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

}  // namespace

TEST_F(CrashCapture, FaultsGiveTheirCodesAndEndByTheirSignals) {
  // The fault lambdas capture nothing, so they convert to plain function pointers. Those returning
  // a value print it, which keeps the compiler from dropping the call.
  struct Case {
    const char* what;
    void (*fault)();
    int signal;
    const char* expected;  // regular expression over the filter's lines
  } cases[] = {
      {"store", [] { CrashTestStore(); }, SIGSEGV,
       // An optimised build moves the store, on its way to abort, into a part of its own.
       "code=C0000005\nrip=address\n(.|\n)*thread=main\nmodule=test_platform_crash_capture\n"
       "frame=w32::crash::FaultNow\\(\\)( \\[clone \\.cold\\])?\nframe=CrashTestStore\\(\\)"},
      {"divide", [] { std::printf("%d", CrashTestDivide()); }, SIGFPE,
       "code=C0000094\nrip=address\n(.|\n)*frame=CrashTestDivide\\(\\)"},
      {"trap", [] { CrashTestTrap(); }, SIGILL,
       "code=C000001D\nrip=address\n(.|\n)*frame=CrashTestTrap\\(\\)"},
      {"abort", [] { CrashTestAbort(); }, SIGABRT, "code=E0000006\n(.|\n)*end"},
      {"recursion", [] { std::printf("%d", CrashTestRecurse(0)); }, SIGSEGV,
       "code=C00000FD\nrip=address\n(.|\n)*frame=CrashTestRecurse\\(int\\)"},
      // A sent SIGSEGV has no data address; it reads as an access violation.
      {"sent", [] { std::raise(SIGSEGV); }, SIGSEGV, "code=C0000005\n"},
      {"registers", [] { CrashTestKnownRegister(); }, SIGSEGV,
       "code=C0000005\nrip=address\nrax=known\nstack\\+cs\n"},
      {"thread store", [] { OnThread([] { CrashTestStore(); }); }, SIGSEGV,
       "code=C0000005\nrip=address\n(.|\n)*thread=other\n(.|\n)*frame=CrashTestStore\\(\\)"},
      {"thread recursion",
       [] { OnThread([] { std::printf("%d", CrashTestRecurse(0)); }); }, SIGSEGV,
       "code=C00000FD\n(.|\n)*thread=other\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The filter is installed inside the statement, so it exists in the child alone. The parent
    // checks the signal and the text written to standard error.
    EXPECT_EXIT(
        {
          Install();
          c.fault();
        },
        ::testing::KilledBySignal(c.signal), c.expected);
  }
}

// The second fault happens on the thread that is already reporting. The child must leave with
// status 128 + 11 = 139 instead of dying by the signal, and the line after the fault must not
// appear.
TEST_F(CrashCapture, FaultInsideTheFilterEndsAtOnce) {
  EXPECT_EXIT(
      {
        w32::SetUnhandledExceptionFilter([](w32::EXCEPTION_POINTERS*) -> w32::LONG {
          Say("reporting\n");
          CrashTestStore();
          Say("never\n");
          return w32::EXCEPTION_CONTINUE_SEARCH;
        });
        CrashTestStore();
      },
      ::testing::ExitedWithCode(128 + SIGSEGV), "^reporting\n$");
}

TEST_F(CrashCapture, SecondFaultWaitsForTheFirstReport) {
  EXPECT_EXIT(
      {
        w32::SetUnhandledExceptionFilter([](w32::EXCEPTION_POINTERS*) -> w32::LONG {
          Say("report begins\n");
          w32::_beginthread([](void*) { CrashTestStore(); }, 0, nullptr);
          // Gives the new thread time to fault while the first report is still open. The child
          // must then die by SIGILL, the first fault, and not by the second thread's SIGSEGV.
          w32::Sleep(300);
          Say("report ends\n");
          return w32::EXCEPTION_CONTINUE_SEARCH;
        });
        CrashTestTrap();
      },
      ::testing::KilledBySignal(SIGILL), "^report begins\nreport ends\n$");
}

TEST_F(CrashCapture, SettingThePreviousFilterBackRestoresTheActions) {
  EXPECT_EXIT(
      {
        EXPECT_EQ(w32::SetUnhandledExceptionFilter(DescribingFilter), nullptr);
        EXPECT_EQ(w32::SetUnhandledExceptionFilter(nullptr), DescribingFilter);
        std::signal(SIGILL, [](int) {
          // This handler was set between two installs. Seeing it run shows that the second install
          // saved the action in force at that moment, and that removing the filter put it back.
          Say("previous action\n");
          _exit(3);
        });
        EXPECT_EQ(w32::SetUnhandledExceptionFilter(DescribingFilter), nullptr);
        EXPECT_EQ(w32::SetUnhandledExceptionFilter(nullptr), DescribingFilter);
        CrashTestTrap();
      },
      ::testing::ExitedWithCode(3), "^previous action\n$");
}

TEST_F(CrashCapture, ModuleAndLogicalAddresses) {
  // A function long enough in every build for the offsets below (a trap alone is two bytes).
  const auto function = reinterpret_cast<std::uint64_t>(&CrashTestKnownRegister);
  const w32::crash::ModuleAddress at = w32::crash::FindModuleAddress(function);
  // An address 3 bytes further on must stay in the same section, with its offset larger by exactly
  // 3.
  const w32::crash::ModuleAddress later = w32::crash::FindModuleAddress(function + 3);
  EXPECT_STREQ(at.moduleFile, "test_platform_crash_capture");
  EXPECT_GE(at.section, 1u);
  EXPECT_EQ(later.section, at.section);
  EXPECT_EQ(later.offset, at.offset + 3);

  // Memory that belongs to no loaded object.
  void* anonymous = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  const w32::crash::ModuleAddress nowhere =
      w32::crash::FindModuleAddress(reinterpret_cast<std::uint64_t>(anonymous));
  // An address outside every loaded object gives an empty name and zeros, not the nearest module.
  EXPECT_STREQ(nowhere.moduleFile, "");
  EXPECT_EQ(nowhere.section, 0u);
  EXPECT_EQ(nowhere.offset, 0u);
  munmap(anonymous, 4096);
  EXPECT_EQ(w32::crash::FindModuleAddress(0).section, 0u);

  std::string name;
  // Starts at a value that can't pass for the result, so the check for 2 shows that the call wrote
  // it.
  std::uint64_t displacement = 99;
  ASSERT_TRUE(w32::crash::FunctionName(function + 2, name, displacement));
  EXPECT_EQ(name, "CrashTestKnownRegister()");
  EXPECT_EQ(displacement, 2u);
  EXPECT_FALSE(w32::crash::FunctionName(0, name, displacement));

  // Internal linkage keeps a function out of the exported symbols; the program's own table
  // names it.
  const auto internal = reinterpret_cast<std::uint64_t>(&DescribingFilter);
  Dl_info exported{};
  // dladdr sees exported symbols alone. It may fail, or find the program but no name; either way
  // the name checked below must come from another source.
  EXPECT_TRUE(dladdr(reinterpret_cast<void*>(internal), &exported) == 0 ||
              exported.dli_sname == nullptr);
  ASSERT_TRUE(w32::crash::FunctionName(internal + 1, name, displacement));
  EXPECT_EQ(name, "(anonymous namespace)::DescribingFilter(w32::EXCEPTION_POINTERS*)");
  EXPECT_EQ(displacement, 1u);
}
