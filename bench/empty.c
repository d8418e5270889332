/* The cheapest program the kernel can start: the reference for the banner's start-up cost. */
int main(void) { return 0; }
