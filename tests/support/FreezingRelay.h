#pragma once
// A TCP relay on the loopback address in front of a server: it passes bytes both ways until it
// is frozen, and from then on passes nothing and answers nothing, keeping every connection
// open, as a server that is paused or whose host has gone silent.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class FreezingRelay {
  public:
    // Relays to `targetPort` on 127.0.0.1. Throws std::runtime_error when it cannot listen.
    explicit FreezingRelay(int targetPort);
    ~FreezingRelay();
    FreezingRelay(const FreezingRelay&) = delete;
    FreezingRelay& operator=(const FreezingRelay&) = delete;

    int port() const { return m_port; }
    void freeze() { m_frozen = true; }

  private:
    void run();

    int m_listener = -1;
    int m_port = 0;
    int m_targetPort;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_frozen{false};
    std::atomic<bool> m_stopping{false};
    std::vector<int> m_sockets;  // pairs: client, server
    std::thread m_thread;
};

}  // namespace testsupport
