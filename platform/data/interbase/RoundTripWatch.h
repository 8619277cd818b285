#pragma once
// The bound on one round trip to a Firebird server. The Firebird 3 client has no statement or
// network timeout of its own: a server that stops answering (paused, or its host gone without
// a word) holds the calling thread for as long as it is silent. So each public operation of the
// driver arms this watch for its duration; when the operation outlasts its bound, the watch's
// thread ends the attachment on the client side (cancelOperation with fb_cancel_abort, which
// needs no answer from the server), and the blocked call returns with a network error, which
// the driver reports as the timeout it is.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/data/interbase/FbApi.h"

namespace interbase {

class RoundTripWatch {
  public:
    // Watches `attachment`, which must outlive the watch.
    explicit RoundTripWatch(Firebird::IAttachment* attachment);
    ~RoundTripWatch();
    RoundTripWatch(const RoundTripWatch&) = delete;
    RoundTripWatch& operator=(const RoundTripWatch&) = delete;

    // Armed for the life of the guard; a guard inside another puts the outer bound back when
    // it goes.
    class Guard {
      public:
        Guard(RoundTripWatch& watch, std::chrono::seconds bound);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

      private:
        RoundTripWatch& m_watch;
        bool m_outerArmed;
        std::chrono::steady_clock::time_point m_outerDeadline;
    };

    // True once the watch has ended the attachment.
    bool fired() const;

  private:
    void watch();

    Firebird::IAttachment* m_attachment;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_armed = false;
    bool m_fired = false;
    bool m_stopping = false;
    std::chrono::steady_clock::time_point m_deadline;
    std::thread m_thread;
};

}  // namespace interbase
