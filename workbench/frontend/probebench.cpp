// Program entry of the workbench.
int main() { return 0; }
