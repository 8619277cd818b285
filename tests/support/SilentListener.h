#pragma once
// A TCP port on the loopback address that takes connections and never answers: a server that
// has stopped answering, as a client meets it, and a witness of which port a client dialled.

namespace testsupport {

class SilentListener {
  public:
    // Listens on 127.0.0.1 on a port the system chooses. Throws std::runtime_error on failure.
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int port() const { return m_port; }

    // The connections made to the port so far (each is accepted and held open, unanswered).
    int connections();

  private:
    int m_fd = -1;
    int m_port = 0;
    int m_connections = 0;
    int m_held[64] = {};
};

}  // namespace testsupport
