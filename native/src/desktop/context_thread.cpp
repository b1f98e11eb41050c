/*
 * Runs a build step on its own pthread with a chosen stack size and blocks until it ends, the
 * outcome coming back through a Job that both threads share.
 */
#include "desktop/context_thread.h"

#include "desktop/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <pthread.h>

namespace desktop {
namespace {

struct Job {
    const std::function<support::Result<void>()>* build;
    support::Result<void> result;
};

void* run_job(void* data) {
    auto* job = static_cast<Job*>(data);
    // Linux takes at most 15 characters for a thread name, which this one fills exactly; a longer
    // name would be refused.
    pthread_setname_np(pthread_self(), "gen-app-context");
    job->result = (*job->build)();
    return nullptr;
}

} // namespace

void run_on_context_thread(const std::function<support::Result<void>()>& build) {
    // The thread gets only a pointer to this local, so the join has to come before the function
    // returns.
    Job job{&build, {}};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, context_stack_size);
    pthread_t thread;
    int started = pthread_create(&thread, &attributes, run_job, &job);
    pthread_attr_destroy(&attributes);
    if (started != 0) {
        fatal("unable to create thread with 8MiB stack");
    }
    pthread_join(thread, nullptr);
    if (!job.result) {
        std::fprintf(stderr, "failed to create the generated application context: %s\n",
                     job.result.error().c_str());
        std::exit(context_failure_exit_code);
    }
}

} // namespace desktop
