// Files to view and far heaps of a chosen size for the file memory's tests.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "filemem/block_index.h"
#include "filemem/file_memory_record.h"
#include "filemem/file_memory_reload.h"
#include "pc/far_heap.h"
#include "pc/pc.h"

// A file in a fresh temporary folder, open read-only as the viewer opens it; removed at the end.
class TempFile {
public:
    explicit TempFile(const std::string& content = "", const std::string& where = "/tmp") {
        std::string dir = where + "/vexo-filemem-XXXXXX";
        if (!mkdtemp(dir.data())) throw std::runtime_error("mkdtemp");
        dir_ = dir;
        path_ = dir_ + "/viewed.txt";
        Write(content);
        fd_ = open(path_.c_str(), O_RDONLY);
        if (fd_ < 0) throw std::runtime_error("open");
    }
    ~TempFile() {
        close(fd_);
        unlink(path_.c_str());
        rmdir(dir_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

    // Replaces the content (the descriptor stays open on the same file).
    void Write(const std::string& content) const {
        int w = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (w < 0) throw std::runtime_error("open for writing");
        WriteAll(w, content);
        close(w);
    }
    void Append(const std::string& content) const {
        int w = open(path_.c_str(), O_WRONLY | O_APPEND);
        WriteAll(w, content);
        close(w);
    }
    void Truncate(int64_t size) const {
        if (truncate(path_.c_str(), static_cast<off_t>(size)) != 0)
            throw std::runtime_error("truncate");
    }

private:
    static void WriteAll(int w, const std::string& content) {
        size_t done = 0;
        while (done < content.size()) {
            ssize_t r = write(w, content.data() + done, content.size() - done);
            if (r <= 0) throw std::runtime_error("write");
            done += static_cast<size_t>(r);
        }
    }
    std::string dir_, path_;
    int fd_ = -1;
};

// A folder where the holes of a sparse file read fast (memory), else /tmp.
inline std::string SparseFolder() {
    return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
}

// The text of line n of NumberedText: its number, then a filler of varying length, so that
// blocks end at different places and every line can be told from every other.
inline std::string NumberedLine(int32_t n) {
    std::string s = "L" + std::to_string(n) + ":";
    s.append(static_cast<size_t>((n * 37) % 61), static_cast<char>('a' + n % 26));
    return s;
}

inline std::string NumberedText(int32_t lines) {
    std::string text;
    for (int32_t n = 1; n <= lines; ++n) text += NumberedLine(n) + "\n";
    return text;
}

// Far memory for the file memory's own allocations and exactly slots blocks of 32766 bytes:
// the constructor stops when less than a block and the reserve are free.
inline size_t HeapForSlots(uint32_t slots) {
    constexpr size_t kHeader = 16;  // the far heap's bookkeeping per allocation
    constexpr size_t kCells = 32766;
    const size_t block =
        (sizeof(TBlock) + kHeader) + 2 * (kCells / 64 * 2 + kHeader) + (kCells + kHeader);
    const size_t check = 12288 + kCells + 4 * (kCells / 64) + 256;
    const size_t own = (sizeof(TFileMem) + kHeader) + (kCells / 2 + kHeader);
    size_t cap = own + slots * block + check;
    for (int round = 0; round < 3; ++round) {
        size_t bdatcap = (cap - own - 12288) / kCells + 5;
        size_t tables = bdatcap * (sizeof(TBlock*) + 2 * sizeof(uint32_t) + 1) + 3 * kHeader;
        cap = own + tables + (slots - 1) * block + check + block / 2;
    }
    return cap;
}
