// platform.cpp: the current backend and message sending.
#include "platform/platform.h"

namespace platform {

// Holds the current backend, which it does not own, and routes messages through it; set_backend
// has to come first, since backend() and SendMessage dereference the pointer.
static Backend* current_backend = nullptr;

Backend& backend() { return *current_backend; }
void set_backend(Backend* backend) { current_backend = backend; }

intptr_t SendMessage(MessageTarget& target, unsigned message, intptr_t wparam, intptr_t lparam) {
    intptr_t result = 0;
    // Capturing result by reference works because Send returns only after the handler has run.
    current_backend->Send([&] { result = target.OnMessage(message, wparam, lparam); });
    return result;
}

}  // namespace platform
