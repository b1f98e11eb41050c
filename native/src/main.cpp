/*
 * Passes the whole command line, program name included, to desktop::start_app.
 */
#include "desktop/start_app.h"

int main(int argc, char** argv) {
    desktop::start_app({argv, argv + argc});
}
