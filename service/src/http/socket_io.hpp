// Pieces of our own connection handling that both of its jobs use: the
// thread that watches request heads and the workers that run requests.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <string_view>

#include "http/connection.hpp"

namespace sonvera::http {

using Clock = std::chrono::steady_clock;

// poll() on one socket, again after a signal; poll's result.
int poll_socket(socket_t sock, short events, std::chrono::milliseconds timeout);

// A whole answer of our own (400, 408, 413 or 431) with the protocol's error body,
// closing the connection.
std::string error_answer(int status, const char* type, const char* reason);

// Enough of a request to hand it to a worker: its whole head, or more than
// a head may be (the worker then answers 431).
bool head_ready(std::string_view bytes, const ConnectionLimits& limits);

}  // namespace sonvera::http
