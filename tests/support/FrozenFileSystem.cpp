/*
 * Makes, freezes, thaws and removes a loop-mounted ext4 image through shell commands; a failed
 * command leaves its description in whyNot_ unless an earlier failure is already there.
 */
#include "tests/support/FrozenFileSystem.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

FrozenFileSystem::FrozenFileSystem() {
    char pattern[] = "/tmp/dravelo-frozen-XXXXXX";
    if (!::mkdtemp(pattern)) {
        whyNot_ = "no temporary directory";
        return;
    }
    dir_ = pattern;
    image_ = dir_ + "/fs.img";
    mountPoint_ = dir_ + "/mnt";
    // && stops at the first command that fails, so mounted_ is true only once the mount itself has
    // succeeded.
    mounted_ = run("mkdir " + mountPoint_ + " && truncate -s 16M " + image_, "make the image file") &&
               run("mkfs.ext4 -q -F " + image_, "make an ext4 file system (mkfs.ext4)") &&
               run("mount -o loop " + image_ + " " + mountPoint_, "mount a loop device");
}

FrozenFileSystem::~FrozenFileSystem() {
    thaw();
    // Lazily: a thread that was given up may still be closing its file.
    if (mounted_) run("umount -l " + mountPoint_, "unmount");
    if (!dir_.empty()) run("rm -rf " + dir_, "remove the image");
}

bool FrozenFileSystem::freeze() {
    frozen_ = run("fsfreeze -f " + mountPoint_, "freeze");
    return frozen_;
}

bool FrozenFileSystem::thaw() {
    if (!frozen_) return true;
    // If the thaw fails, frozen_ stays true, so a later call, such as the destructor's, tries
    // again.
    frozen_ = !run("fsfreeze -u " + mountPoint_, "thaw");
    return !frozen_;
}

bool FrozenFileSystem::run(const std::string& command, const char* what) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    if (status == 0) return true;
    if (whyNot_.empty()) whyNot_ = std::string("cannot ") + what + " (" + command + ")";
    return false;
}
