#include "lib/start_app.h"

int main() { lib::start_app(); }
