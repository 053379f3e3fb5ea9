// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// An X server of the test binary's own (Xvfb on a display number it picks itself), for tests
// that check what a real display shows: the pixels on the screen, not a widget's own paint.
// It runs while the object lives; started() is false where Xvfb is missing or fails.

#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace korvane::testing {

class PrivateXDisplay {
public:
    PrivateXDisplay() {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        // Xvfb writes the display number it listens on to this descriptor once it is ready.
        const std::string fd = std::to_string(ends[1]);
        // -terminate: the server ends once its last client goes, so a test binary that dies
        // without running this object's destructor (a crash, a sanitizer's report) leaves none.
        const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen",    "0",
                              "1600x1000x24", "-nolisten",  "tcp",      "-terminate", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int spawned =
            posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        if (spawned != 0) {
            m_pid = -1;
            ::close(ends[0]);
            return;
        }
        std::string number;
        pollfd ready{ends[0], POLLIN, 0};
        char c = 0;
        // A loaded machine may take a while to start the server; one that never answers has failed.
        while (::poll(&ready, 1, 60000) == 1 && ::read(ends[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ends[0]);
        if (c != '\n' || number.empty()) {
            stop();
            return;
        }
        m_display = ":" + number;
    }

    ~PrivateXDisplay() { stop(); }
    PrivateXDisplay(const PrivateXDisplay&) = delete;
    PrivateXDisplay& operator=(const PrivateXDisplay&) = delete;

    bool started() const { return !m_display.empty(); }
    // The DISPLAY value that reaches it, such as ":3".
    const std::string& display() const { return m_display; }

private:
    void stop() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
        m_display.clear();
    }

    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace korvane::testing
