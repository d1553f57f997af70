// What the program needs of the operating system, in one interface: input files, the existence
// test, deletion with the platform's own error number, the report file's steps, the local year
// and the set-up of the process. posix.cc and windows.cc implement it; the build picks one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace stockscreen::platform {

// An open file: a descriptor on POSIX systems, a handle on Windows.
using Handle = std::intptr_t;
inline constexpr Handle kNoHandle = -1;

// Prepares the process before anything else is opened: on POSIX systems, closed standard
// descriptors are opened on /dev/null so that no file of the run takes their place, SIGPIPE
// and SIGXFSZ are ignored so that a closed pipe or a file-size limit is an ordinary write error,
// and the memory allocator keeps one pool for every thread, so that a thread that allocates
// does not reserve address space of its own; on Windows, nothing translates the line ends the
// program writes. On POSIX systems it also takes, before any thread starts, the stack the
// run's own thread needs, so that under a limit of the address space that thread never has to
// grow its stack into memory that other threads took meanwhile, which would end the process
// with a signal.
void setUpProcess();

// For a process that screens many days in turn, one after the other: when neither its address
// space nor its data is limited, the allocator takes large blocks from its heap too and uses
// them again once freed, instead of mapping each on its own and unmapping it when freed, which
// costs every day anew. Under either limit, and on Windows, nothing changes: memory given back
// stays address space given back.
void reuseFreedMemory();

// True when the process's address space or its data is limited (on POSIX systems); never on
// Windows.
bool memoryIsLimited();

// A thread started with a stack of a chosen size; joined, at the latest, when destroyed.
class Thread {
 public:
  Thread() = default;
  ~Thread() { join(); }
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts `run(argument)` on a new thread with a stack of about `stackBytes`. False when no
  // thread could be started; then nothing runs.
  bool start(void (*run)(void*), void* argument, std::size_t stackBytes);

  // Waits for the started thread to end; nothing when none was started.
  void join();

  // What the new thread runs: run(argument). Called by the platform's thread entry only.
  void runStarted() { run_(argument_); }

 private:
  void (*run_)(void*) = nullptr;
  void* argument_ = nullptr;
  std::uintptr_t native_ = 0;
  bool started_ = false;
  void* stack_ = nullptr;  // the thread's own stack, given back at the join (POSIX)
  std::size_t stackBytes_ = 0;
};

// The processors this process may run on, at least 1.
unsigned processorCount();

// How many more files the process may open at once under its limit, at most `most`.
unsigned spareDescriptors(unsigned most);

// True when the process could still take `bytes` of address space (under its limit, POSIX);
// nothing is kept. Always true on Windows, whose limits of memory are not of address space.
bool addressSpaceLeft(std::size_t bytes);

// The year of the local date on the system clock.
unsigned localYear();

// True when any entry has this name: a file, a directory, or a link that points nowhere.
bool entryExists(const char* path);

// The size of the regular file of that name; nothing when the name is no regular file (a pipe,
// say, whose bytes only one reading may take) or cannot be looked up.
std::optional<std::uint64_t> regularFileSize(const char* path);

// True when the name, its links followed, is neither a regular file nor a directory: a pipe or
// a device, whose bytes only one reading may take, and whose opening may wait for a writer.
bool isStreamEntry(const char* path);

// The names of the current directory's entries, "." and ".." left out, in no order; none when
// it cannot be read.
std::vector<std::string> currentDirectoryEntries();

// Opens a file for reading in binary mode. Returns kNoHandle for a name that cannot be opened
// and for a directory.
Handle openInput(const char* path);

// Reads up to `size` bytes, retrying an interrupted call. Returns the number of bytes read, 0 at
// the end of the file, or -1 when the file cannot be read.
std::ptrdiff_t readInput(Handle file, char* buffer, std::size_t size);

// Reads up to `size` bytes from byte `offset` of an input file, as readInput() returns them,
// without the file's position: threads may read one open file at once. A pipe cannot be read
// so (-1). On Windows the position moves; a reading that goes on by position must seek first.
std::ptrdiff_t readInputAt(Handle file, char* buffer, std::size_t size, std::uint64_t offset);

// Positions an input file at a byte offset; false when it cannot be positioned (a pipe, say).
bool seekInput(Handle file, std::uint64_t offset);

// Advises the system that the open file is read in streams of rising offsets, so that it reads
// further ahead of each; nothing on Windows, whose cache reads ahead of a sequential reading by
// itself. Only advice: what the reads return stays the same.
void adviseSequentialReading(Handle file);

// What tells one file from another whatever its name: after a new file was renamed over the
// old one, the name opens a file of another identity.
struct FileIdentity {
  bool known = false;
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
};

// True when both identities are known and name the same file.
inline bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.volume == b.volume && a.file == b.file;
}

// One version of a file: the file (its identity) and, for a regular file, its size and the
// time of its last modification, which a writer that changes the file in place (truncates it
// and writes it anew) changes. A writer that leaves both as they were cannot be told from none.
struct FileVersion {
  FileIdentity identity;
  bool regular = false;  // a regular file, whose size and modification time tell its versions
  std::uint64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
};

// True when both are the same version of one file; a file of another kind (a pipe, say) has one
// version only, its identity.
inline bool sameVersion(const FileVersion& a, const FileVersion& b) {
  return sameFile(a.identity, b.identity) && a.regular == b.regular &&
         (!a.regular || (a.size == b.size && a.modifiedSeconds == b.modifiedSeconds &&
                         a.modifiedNanoseconds == b.modifiedNanoseconds));
}

// True when `now` is the file of `was` changed in place since: the same file, another version.
inline bool changedInPlace(const FileVersion& was, const FileVersion& now) {
  return sameFile(was.identity, now.identity) && !sameVersion(was, now);
}

// The version of an open file, one look-up; its identity is not known when it cannot be looked
// up.
FileVersion versionOf(Handle file);

// The version of the file a name gives now, its links followed; nothing known of it (its
// identity not known) when the name gives none.
FileVersion versionAt(const char* path);

// The size of an open regular file; nothing for any other kind (a pipe, say).
inline std::optional<std::uint64_t> regularFileSizeOf(Handle file) {
  FileVersion version = versionOf(file);
  if (!version.regular) return std::nullopt;
  return version.size;
}

void closeInput(Handle file);

// Deletes the file of that name (never a directory). Returns 0, or the platform's own error
// number: errno on POSIX systems, the Win32 error code on Windows.
unsigned deleteFile(const char* path);

// Standard output, where every console message goes.
Handle standardOutput();

// Writes all of `data`, over short and interrupted writes. False when a write failed.
bool writeAll(Handle file, const char* data, std::size_t size);

// A new file that is written where no reader sees it and named only once it is complete.
struct NewFile {
  Handle handle = kNoHandle;
  std::string temporaryName;  // empty when the file has no name at all until it is named
};

// Creates the new file for `path` in the same directory: without a name where the system
// allows it, else as an exclusively created temporary file. False when it cannot be created.
bool createNewFile(const char* path, NewFile& file);

// Flushes what was written so far to disk, so that the naming has little left to flush; a file
// written on another thread is flushed there. False when the flush failed.
bool flushNewFile(NewFile& file);

// Flushes the complete file to disk, closes it and gives it the name `path`, which must still
// be free: an entry that took the name meanwhile is neither followed nor replaced. Then flushes
// the directory. False on any failure, and then nothing of the file is left.
bool publishNewFile(NewFile& file, const char* path);

// The same for a file that flushNewFile flushed complete: it is not flushed again.
bool nameFlushedFile(NewFile& file, const char* path);

// Creates the new file for `path` without a name, where the system allows it: false, leaving
// no trace, where it does not or cannot.
bool createUnnamedFile(const char* path, NewFile& file);

// Closes and removes a new file that is not to be named.
void discardNewFile(NewFile& file);

}  // namespace stockscreen::platform
