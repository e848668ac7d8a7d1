#pragma once

#include <string>

// A small file system of the test's own (an ext4 image mounted from a loop
// device) that can be frozen: a write to it then waits inside the system
// until it is thawed, as on a file system that stops answering. Making one
// needs the right to mount; where that is missing, available() is false and
// whyNot() says what failed. Thawed, unmounted and removed when it goes.
class FrozenFileSystem {
public:
    FrozenFileSystem();
    ~FrozenFileSystem();
    FrozenFileSystem(const FrozenFileSystem&) = delete;
    FrozenFileSystem& operator=(const FrozenFileSystem&) = delete;

    bool available() const { return mounted_; }
    const std::string& whyNot() const { return whyNot_; }
    std::string file(const std::string& name) const { return mountPoint_ + "/" + name; }
    bool freeze();
    bool thaw();

private:
    bool run(const std::string& command, const char* what);

    std::string dir_;
    std::string image_;
    std::string mountPoint_;
    bool mounted_ = false;
    bool frozen_ = false;
    std::string whyNot_;
};
