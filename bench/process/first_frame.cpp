// Times programs from exec to their first frame on a pseudo-terminal of 120 x 43: for each run,
// the clock starts just before fork, the program is exec'd on the pty's slave side, and the clock
// stops when the bytes read from the master side hold the end of the first synchronized update
// (ESC[?2026l). The programs are run in turn, N times each; medians are printed.
//   first_frame N program...
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double first_frame_ms(const char* program) {
    winsize size{};
    size.ws_col = 120;
    size.ws_row = 43;
    int master = -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        std::perror("forkpty");
        std::exit(1);
    }
    if (pid == 0) {
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string seen;
    double ms = -1;
    char buffer[65536];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) {
            break;
        }
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        seen.append(buffer, static_cast<std::size_t>(n));
        if (seen.find("\x1b[?2026l") != std::string::npos) {
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
            break;
        }
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    close(master);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s runs program...\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<std::vector<double>> times(static_cast<std::size_t>(argc - 2));
    for (int r = 0; r < runs; ++r) {
        for (int i = 2; i < argc; ++i) {
            times[static_cast<std::size_t>(i - 2)].push_back(first_frame_ms(argv[i]));
        }
    }
    for (int i = 2; i < argc; ++i) {
        auto& t = times[static_cast<std::size_t>(i - 2)];
        std::sort(t.begin(), t.end());
        std::printf("%-40s median %.3f ms  (min %.3f, max %.3f, %d runs)\n", argv[i],
                    t[t.size() / 2], t.front(), t.back(), runs);
    }
    return 0;
}
