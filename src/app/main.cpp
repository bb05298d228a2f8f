#include "app/KestruneApp.h"

int main(int argc, char** argv) { return orvane::KestruneApp::main(argc, argv); }
