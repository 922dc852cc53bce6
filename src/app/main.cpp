// hewn: placeholder entry until the command line lands.
int main() { return 0; }
