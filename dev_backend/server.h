#pragma once
// The local development backend: the older backend's sign-in and user-name operations and
// the public families the application calls, and the desktop's cloud (accounts, user
// documents, storage, callables), over one SQLite file in the data folder.
#include <filesystem>
#include <memory>
#include <string>

namespace devbackend {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;                        // 0: any free port
    std::filesystem::path dataDir;       // the SQLite file and the audio cache
    std::filesystem::path staticDataDir; // languages.json, shop.json
    std::filesystem::path dictionaryFile; // the built dictionary (SQLite); missing: no word is found.
                                          // Its folder's word_dictionaries/ is served by the storage.
    std::filesystem::path keyFile;       // the key ID tokens are signed with (default: in dataDir)
    std::filesystem::path storageSeedDir; // objects the cloud storage starts with
    int passwordIterations = 120000;     // PBKDF2 rounds of new password digests
    bool testGrants = false;             // answers test grants (else 403)
};

class Server {
public:
    explicit Server(ServerOptions options);
    ~Server();
    // Binds; gives the port, or -1 when it could not bind.
    int bind();
    // Serves until stop().
    void listen();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace devbackend
