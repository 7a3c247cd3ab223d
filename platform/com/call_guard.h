// A call from a host into an object of a library runs to its end on the calling thread.
//
// A host may cancel one of its threads (pthread_cancel) while that thread is inside a call:
// waiting for a database lock, for the server's answer or for a message box. Cancelled
// there, the thread would unwind through the database libraries' own frames, leaving
// their sessions and locks as they stood, and through the library's handlers of every
// error, which end the process when the unwinding does not pass on. A call therefore holds
// off cancellation until it returns: the host's cancel then takes effect at the thread's
// next cancellation point after the call, which has given back its sessions and its turn.
#pragma once
#include <pthread.h>

namespace pqcom {

class NoCancelInCall {
 public:
  NoCancelInCall() { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &before_); }
  ~NoCancelInCall() {
    int ignored = 0;
    pthread_setcancelstate(before_, &ignored);
  }
  NoCancelInCall(const NoCancelInCall&) = delete;
  NoCancelInCall& operator=(const NoCancelInCall&) = delete;

 private:
  int before_ = PTHREAD_CANCEL_ENABLE;
};

}  // namespace pqcom
