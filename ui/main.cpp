#include "program.hpp"

int main(int argc, char** argv) {
    tessivane::run_program(argc, argv);
}
