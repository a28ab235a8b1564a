// Placeholder entry point; replaced by the backend selection and scenario runner.
int main() { return 0; }
