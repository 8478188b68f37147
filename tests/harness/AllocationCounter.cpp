// Replaces the global allocation functions of the test program with counting versions. The counters are
// thread-local plain data (static TLS, no constructor), so touching them never allocates.
#include "AllocationCounter.h"

#include <cxxabi.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__GLIBC__)
#include <execinfo.h>
#include <unistd.h>
#endif

namespace
{
constexpr int maxFrames = 48;

thread_local bool armed = false;
thread_local bool inHook = false;  // the stack capture may allocate once; that must not count or recurse
thread_local long counted = 0;
thread_local int firstDepth = 0;
thread_local void* firstFrames[maxFrames];

// Our plug-ins' code is built with hidden symbols, so backtrace_symbols shows "file(+0x1234)": ask addr2line.
std::string functionAt (const std::string& file, const std::string& offset)
{
    const auto command = "addr2line -Cfe '" + file + "' " + offset + " 2>/dev/null";
    std::string name;
    if (FILE* pipe = popen (command.c_str(), "r"))
    {
        char text[512];
        if (fgets (text, sizeof (text), pipe) != nullptr)
            name = text;
        pclose (pipe);
    }
    while (! name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    return name == "??" ? std::string() : name;
}

// backtrace_symbols writes "file(mangled+0x12) [0x...]"; the mangled part is made readable.
std::string demangled (const char* frame)
{
    std::string line (frame);
    const auto open = line.find ('(');
    const auto plus = line.find ('+', open);
    if (open == std::string::npos || plus == std::string::npos)
        return line;

    if (plus == open + 1)
    {
        const auto close = line.find (')', plus);
        const auto name = functionAt (line.substr (0, open), line.substr (plus + 1, close - plus - 1));
        if (! name.empty())
            line.insert (open + 1, name);
        return line;
    }

    int status = 0;
    const auto mangled = line.substr (open + 1, plus - open - 1);
    char* name = abi::__cxa_demangle (mangled.c_str(), nullptr, nullptr, &status);
    if (status == 0 && name != nullptr)
        line.replace (open + 1, plus - open - 1, name);
    free (name);
    return line;
}

void noteHeapCall() noexcept
{
    if (! armed || inHook)
        return;

    inHook = true;
#if defined(__GLIBC__)
    if (counted == 0)
        firstDepth = backtrace (firstFrames, maxFrames);
#endif
    ++counted;
    inHook = false;
}
}  // namespace

#if defined(__GLIBC__)
// Going straight to glibc's allocator keeps operator new from being counted a second time by malloc below.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void __libc_free (void*);
void* __libc_memalign (size_t, size_t);
}

static void* rawAllocate (std::size_t n) noexcept { return __libc_malloc (n == 0 ? 1 : n); }
static void* rawAllocateAligned (std::size_t n, std::size_t alignment) noexcept { return __libc_memalign (alignment, n == 0 ? 1 : n); }
static void rawRelease (void* p) noexcept { __libc_free (p); }

// JUCE's HeapBlock (AudioBuffer, Array storage) calls malloc directly, so malloc is counted too.
extern "C"
{
void* malloc (size_t n)
{
    noteHeapCall();
    return __libc_malloc (n);
}

void* calloc (size_t count, size_t size)
{
    noteHeapCall();
    return __libc_calloc (count, size);
}

void* realloc (void* p, size_t n)
{
    noteHeapCall();
    return __libc_realloc (p, n);
}

void free (void* p)
{
    if (p != nullptr)
        noteHeapCall();
    __libc_free (p);
}

void* memalign (size_t alignment, size_t n)
{
    noteHeapCall();
    return __libc_memalign (alignment, n);
}

void* aligned_alloc (size_t alignment, size_t n)
{
    noteHeapCall();
    return __libc_memalign (alignment, n);
}

int posix_memalign (void** result, size_t alignment, size_t n)
{
    noteHeapCall();
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = __libc_memalign (alignment, n);
    if (p == nullptr)
        return ENOMEM;
    *result = p;
    return 0;
}
}
#else
static void* rawAllocate (std::size_t n) noexcept { return std::malloc (n == 0 ? 1 : n); }
static void* rawAllocateAligned (std::size_t n, std::size_t alignment) noexcept
{
    const auto rounded = (n + alignment - 1) / alignment * alignment;
    return std::aligned_alloc (alignment, rounded == 0 ? alignment : rounded);
}
static void rawRelease (void* p) noexcept { std::free (p); }
#endif

static void* countedNew (std::size_t n)
{
    noteHeapCall();
    if (void* p = rawAllocate (n))
        return p;
    throw std::bad_alloc();
}

static void* countedNewAligned (std::size_t n, std::align_val_t alignment)
{
    noteHeapCall();
    if (void* p = rawAllocateAligned (n, static_cast<std::size_t> (alignment)))
        return p;
    throw std::bad_alloc();
}

static void* countedNewNothrow (std::size_t n) noexcept
{
    noteHeapCall();
    return rawAllocate (n);
}

static void* countedNewAlignedNothrow (std::size_t n, std::align_val_t alignment) noexcept
{
    noteHeapCall();
    return rawAllocateAligned (n, static_cast<std::size_t> (alignment));
}

static void countedDelete (void* p) noexcept
{
    if (p == nullptr)
        return;
    noteHeapCall();
    rawRelease (p);
}

void* operator new (std::size_t n) { return countedNew (n); }
void* operator new[] (std::size_t n) { return countedNew (n); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept { return countedNewNothrow (n); }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept { return countedNewNothrow (n); }
void* operator new (std::size_t n, std::align_val_t a) { return countedNewAligned (n, a); }
void* operator new[] (std::size_t n, std::align_val_t a) { return countedNewAligned (n, a); }
void* operator new (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return countedNewAlignedNothrow (n, a); }
void* operator new[] (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return countedNewAlignedNothrow (n, a); }

void operator delete (void* p) noexcept { countedDelete (p); }
void operator delete[] (void* p) noexcept { countedDelete (p); }
void operator delete (void* p, std::size_t) noexcept { countedDelete (p); }
void operator delete[] (void* p, std::size_t) noexcept { countedDelete (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { countedDelete (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { countedDelete (p); }
void operator delete (void* p, std::align_val_t) noexcept { countedDelete (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { countedDelete (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { countedDelete (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { countedDelete (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { countedDelete (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { countedDelete (p); }

namespace kelvotest
{

AllocationCounter::AllocationCounter() noexcept
{
#if defined(__GLIBC__)
    // The unwinder loads itself on first use; do that now, unarmed, rather than inside a measured call.
    static const bool primed = [] { void* frames[2]; return backtrace (frames, 2) > 0; }();
    (void) primed;
#endif
    counted = 0;
    firstDepth = 0;
    armed = true;
}

AllocationCounter::~AllocationCounter() { armed = false; }

long AllocationCounter::count() const noexcept { return counted; }

std::string AllocationCounter::firstStack() const
{
    const bool wasArmed = armed;
    armed = false;
    std::string text;
#if defined(__GLIBC__)
    if (firstDepth > 0)
    {
        char** names = backtrace_symbols (firstFrames, firstDepth);
        for (int i = 0; i < firstDepth; ++i)
        {
            text += names != nullptr ? demangled (names[i]) : std::string ("?");
            text += '\n';
        }
        free (names);
    }
#endif
    armed = wasArmed;
    return text;
}

}  // namespace kelvotest
