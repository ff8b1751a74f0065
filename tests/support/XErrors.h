#pragma once

namespace brennix::test
{
// A program that is not a framework application gets no X error handler from the
// framework, and a bare virtual display answers some of its requests with errors that
// would end the process. Does nothing when no display is set.
void ignoreXErrors();
} // namespace brennix::test
