// Filled in by the converter work.
int main() { return 2; }
