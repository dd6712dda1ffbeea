// tavirol-dev-backend --port N --data DIR [--key FILE] [--static DIR] [--storage-seed DIR]
//                     [--dictionary FILE] [--password-iterations N] [--allow-test-grants]
//
// The local development backend. Listens on 127.0.0.1 only; prints
// "listening on 127.0.0.1:<port>" on standard output once it takes requests (with
// --port 0 it takes any free port), and stops on SIGINT or SIGTERM.
#include "server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

// Returns 2 so that a bad command line can end in "return usage()" and be told apart from a failed
// start, which exits with 1.
int usage() {
    std::fprintf(stderr,
                 "usage: tavirol-dev-backend --port N --data DIR [--key FILE] [--static DIR] [--storage-seed DIR]\n"
                 "                           [--dictionary FILE] [--password-iterations N] [--allow-test-grants]\n"
                 "  --key                  the key ID tokens are signed with (default: DIR/identity_token.key,\n"
                 "                         made on first start)\n"
                 "  --static               the folder of languages.json and shop.json\n"
                 "  --storage-seed         objects the cloud storage starts with (default: the host's\n"
                 "                         assets/storage)\n"
                 "  --dictionary           the dictionary that dev_backend/data/build_dictionaries writes\n"
                 "                         (default: ${XDG_DATA_HOME:-~/.local/share}/Tavirol/dictionaries/dictionary.sqlite);\n"
                 "                         the storage serves the word dictionaries of its word_dictionaries/\n"
                 "                         folder at dictionaries_v2/word_dictionaries/\n"
                 "  --password-iterations  PBKDF2 rounds of new password digests (at least 1000)\n");
    return 2;
}

// Where the dictionary build writes by default.
std::string defaultDictionary() {
    // An empty XDG_DATA_HOME counts as unset, so HOME=/home/a gives
    // /home/a/.local/share/Tavirol/dictionaries/dictionary.sqlite. With HOME unset too, the path
    // starts at /.local/share.
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const std::string folder = data && *data ? std::string(data) : std::string(home ? home : "") + "/.local/share";
    return folder + "/Tavirol/dictionaries/dictionary.sqlite";
}

}  // namespace

int main(int argc, char** argv) {
    devbackend::ServerOptions options;
    // Defaults go in before the loop so that a flag can replace them; when a flag is repeated, the
    // last value stays.
    options.dictionaryFile = defaultDictionary();
    options.staticDataDir = TAVIROL_DEV_BACKEND_DATA;
    options.storageSeedDir = TAVIROL_DEV_BACKEND_STORAGE_SEED;
    bool havePort = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Handled before a value is demanded, so this flag may stand last on the command line.
        if (arg == "--allow-test-grants") {
            options.testGrants = true;
            continue;
        }
        // Any other argument takes the next one as its value, whatever that looks like: in "--port
        // --data", the text "--data" is read as the port and refused.
        if (i + 1 >= argc) return usage();
        const std::string value = argv[++i];
        if (arg == "--port") {
            try {
                std::size_t used = 0;
                options.port = std::stoi(value, &used);
                // std::stoi stops at the first character that is no digit, so "80x" gives 80 with
                // used == 2 against a size of 3 and is refused. Text without a number, or one too
                // large for int, throws and ends in the catch.
                if (used != value.size() || options.port < 0 || options.port > 65535) return usage();
            } catch (...) {
                return usage();
            }
            havePort = true;
        } else if (arg == "--data") {
            options.dataDir = value;
        } else if (arg == "--key") {
            options.keyFile = value;
        } else if (arg == "--static") {
            options.staticDataDir = value;
        } else if (arg == "--dictionary") {
            options.dictionaryFile = value;
        } else if (arg == "--storage-seed") {
            options.storageSeedDir = value;
        } else if (arg == "--password-iterations") {
            try {
                std::size_t used = 0;
                options.passwordIterations = std::stoi(value, &used);
                // The same whole-text check as for the port; 1000 passes and 999 does not.
                if (used != value.size() || options.passwordIterations < 1000) return usage();
            } catch (...) {
                return usage();
            }
        } else {
            return usage();
        }
    }
    // The port needs a flag of its own because 0 is a valid request for any free port.
    if (!havePort || options.dataDir.empty()) return usage();

    // The stop signals are taken by one waiting thread, not by a handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit the signal mask of the thread that creates them, so the block has to come
    // before the server exists. A thread started earlier could take SIGINT with its default action
    // and end the process without server.stop().
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // With SIGPIPE ignored, writing to a connection the client has closed gives an error on that
    // write instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        devbackend::Server server(options);
        const int port = server.bind();
        if (port < 0) {
            std::fprintf(stderr, "tavirol-dev-backend: cannot listen on 127.0.0.1:%d\n", options.port);
            return 1;
        }
        std::thread stopper([&] {
            int sig = 0;
            sigwait(&stopSignals, &sig);
            server.stop();
        });
        // Detached because the thread may still wait in sigwait when listen() returns; destroying
        // a joinable std::thread would call std::terminate.
        stopper.detach();
        std::printf("listening on 127.0.0.1:%d\n", port);
        // Standard output is usually fully buffered when it is a pipe, so without the flush a
        // parent process waiting for this line might not see it.
        std::fflush(stdout);
        server.listen();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavirol-dev-backend: %s\n", e.what());
        return 1;
    }
    return 0;
}
