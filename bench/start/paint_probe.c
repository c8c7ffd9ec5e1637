/* Starts a program and reports how long it took until its window showed painted content.
 *
 *   paint_probe PROGRAM [ARGUMENT...]
 *
 * The program runs from its argument vector in a process group of its own. The probe watches the
 * top-left 1280 x 820 pixels of the display's root window (where a window lands when no window
 * manager places it; start the display with a black root, -br) and counts the distinct colours
 * there every 10 ms: a blank or single-colour window has one or two, painted text many. When at
 * least 12 show, it prints "MILLISECONDS PID" (from just before the program started) on standard
 * output and then waits for the program to end: end it with kill -TERM -- -PID.
 *
 * Exit status: 0 once painted and the program ended, 1 when nothing painted within 60 s (the
 * program's group is ended then), 2 on a usage or display error.
 */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kWidth = 1280, kHeight = 820, kPaintedColours = 12, kTimeoutMs = 60000 };

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

/* Distinct pixel values in the image, counted up to `enough`. */
static int distinct_colours(XImage* image, int enough) {
    unsigned long seen[kPaintedColours];
    int count = 0;
    const int direct = image->bits_per_pixel == 32;
    for (int y = 0; y < image->height; ++y) {
        const uint32_t* row = (const uint32_t*)(image->data + (long)y * image->bytes_per_line);
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = direct ? row[x] : XGetPixel(image, x, y);
            int known = 0;
            for (int i = 0; i < count && !known; ++i)
                known = seen[i] == pixel;
            if (known) continue;
            seen[count++] = pixel;
            if (count >= enough) return count;
        }
    }
    return count;
}

/* Distinct colours in the watched region, counted up to kPaintedColours. */
static int count_in_region(Display* display, Window root, int width, int height) {
    XImage* image = XGetImage(display, root, 0, 0, (unsigned)width, (unsigned)height, AllPlanes,
                              ZPixmap);
    if (!image) return 0;
    const int colours = distinct_colours(image, kPaintedColours);
    XDestroyImage(image);
    return colours;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: paint_probe PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "paint_probe: cannot open the display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes root_size;
    XGetWindowAttributes(display, root, &root_size);
    const int width = root_size.width < kWidth ? root_size.width : kWidth;
    const int height = root_size.height < kHeight ? root_size.height : kHeight;

    /* A window of the previous run may still be on the screen for a moment after its program
     * ended: wait (up to 10 s) until the region is blank again. */
    for (int waited = 0; count_in_region(display, root, width, height) >= kPaintedColours; ++waited) {
        if (waited == 1000) {
            fprintf(stderr, "paint_probe: the screen does not clear\n");
            return 2;
        }
        const struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, NULL);
    }

    const double start = now_ms();
    const pid_t child = fork();
    if (child < 0) {
        perror("paint_probe: fork");
        return 2;
    }
    if (child == 0) {
        setpgid(0, 0);
        execvp(argv[1], argv + 1);
        perror("paint_probe: exec");
        _exit(127);
    }
    setpgid(child, child);

    for (;;) {
        const int colours = count_in_region(display, root, width, height);
        const double elapsed = now_ms() - start;
        if (colours >= kPaintedColours) {
            printf("%.0f %d\n", elapsed, (int)child);
            fflush(stdout);
            break;
        }
        if (elapsed > kTimeoutMs || waitpid(child, NULL, WNOHANG) == child) {
            fprintf(stderr, "paint_probe: %s showed nothing painted\n", argv[1]);
            kill(-child, SIGKILL);
            return 1;
        }
        const struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, NULL);
    }
    XCloseDisplay(display);
    waitpid(child, NULL, 0);
    return 0;
}
