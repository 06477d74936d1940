// Table tool (being built).
int main() { return 0; }
