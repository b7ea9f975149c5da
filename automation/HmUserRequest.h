#pragma once

// A request to the user made for an automation client: it runs as a step
// of a parser of the document in the active execution context, as a
// command's request does, so that what the user types at the command line
// answers it instead of starting a command. Its answer is the request's
// result code.

#include <functional>

class CHmDocument;

int HmRunUserRequest(CHmDocument* document, const std::function<int()>& request);
