// A C extension of the tests' own: Ruby code that requires it sets SIGPIPE's
// disposition natively, as any C extension may, around every guard in Ruby.
#include <ruby.h>

#include <signal.h>

namespace {

VALUE IgnorePipeNatively(VALUE)
{
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGPIPE, &action, nullptr) == 0 ? Qtrue : Qfalse;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void Init_pipe_ignoring_extension()
{
    rb_define_global_function("ignore_pipe_natively", IgnorePipeNatively, 0);
}
