// morva_http_server: the loopback HTTP server as a program.
//   morva_http_server [--tls] [--seconds T] [--route PATH STATUS BODY]...
// Prints "port N" (and "ca FILE" with --tls) once it listens on 127.0.0.1, serves until its
// time is up (60 s by default) and exits 0; 1 when it cannot listen, 2 for bad arguments.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "Tools/HttpTestServer/HttpTestServer.h"

namespace
{
    int Usage(const char* problem)
    {
        fprintf(stderr, "morva_http_server: %s\nusage: morva_http_server [--tls] [--seconds T] [--route PATH STATUS BODY]...\n", problem);
        return 2;
    }
}

int main(int argc, char** argv)
{
    httptest::ServerOptions options;
    std::vector<httptest::Route> routes;
    for (int i = 1; i < argc; ++i)
    {
        if (strcmp(argv[i], "--tls") == 0)
            options.tls = true;
        else if (strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
        {
            char* end = nullptr;
            options.maxSeconds = strtod(argv[++i], &end);
            if (end == argv[i] || *end != '\0' || !(options.maxSeconds > 0 && options.maxSeconds <= 3600))
                return Usage("--seconds takes a number of seconds up to 3600");
        }
        else if (strcmp(argv[i], "--route") == 0 && i + 3 < argc)
        {
            httptest::Route route;
            route.path = argv[i + 1];
            route.status = atoi(argv[i + 2]);
            route.body = argv[i + 3];
            if (route.path.empty() || route.path[0] != '/' || route.status < 100 || route.status > 599)
                return Usage("a route is a path starting with / and a status from 100 to 599");
            routes.push_back(route);
            i += 3;
        }
        else
            return Usage("unknown argument");
    }
    httptest::HttpTestServer server(options);
    for (const auto& route : routes)
        server.AddRoute(route);
    if (!server.Start())
        return 1;
    printf("port %d\n", server.Port());
    if (options.tls)
        printf("ca %s\n", server.CaFile().c_str());
    fflush(stdout);
    while (!server.Finished())
        usleep(100 * 1000);
    server.Stop();
    return 0;
}
