#include "desktop/start_app.h"

int main(int argc, char** argv) {
    lib::start_app({argv, argv + argc});
}
