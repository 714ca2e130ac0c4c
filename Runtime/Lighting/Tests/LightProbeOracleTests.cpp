// The probe search against independent answers: LightProbeOracle.py (Debian's python3 with
// numpy and scipy, python3-scipy) prints hull cubics with numpy.roots' choice of root, and a
// scipy Delaunay split of a jittered probe grid with find_simplex answers for points inside
// it. The same split is loaded as a probe set here and walked from cell 0.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "Runtime/Lighting/LightProbeData.h"
#include "Runtime/Lighting/Tests/LightProbeCubeBuilder.h"

namespace light_probe_oracle_tests
{

namespace
{
    struct Cubic
    {
        float a, b, c;
        double root;
    };

    struct Query
    {
        Vector3f position;
        int simplex;
    };

    struct Oracle
    {
        std::vector<Cubic> cubics;
        LightProbeData probes;
        std::vector<Query> queries;
    };

    // Runs the script; false (with the reason) when it cannot run or prints nothing usable.
    bool RunOracle(Oracle& oracle, std::string& error)
    {
        const std::string command = std::string(MORVA_DEBIAN_PYTHON) + " '" + MORVA_LIGHT_PROBE_ORACLE + "'";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
        {
            error = "cannot start " + command;
            return false;
        }
        char line[512];
        while (fgets(line, sizeof(line), pipe) != nullptr)
        {
            double v[8];
            int n[8];
            if (sscanf(line, "cubic %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3]) == 4)
                oracle.cubics.push_back(Cubic{(float)v[0], (float)v[1], (float)v[2], v[3]});
            else if (sscanf(line, "point %lf %lf %lf", &v[0], &v[1], &v[2]) == 3)
                oracle.probes.m_Positions.push_back(Vector3f((float)v[0], (float)v[1], (float)v[2]));
            else if (sscanf(line, "cell %d %d %d %d %d %d %d %d", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6],
                            &n[7]) == 8)
            {
                Tetrahedron cell = {};
                for (int k = 0; k < 4; ++k)
                {
                    cell.indices[k] = n[k];
                    cell.neighbors[k] = n[4 + k];
                }
                oracle.probes.m_Tetrahedralization.m_Tetrahedra.push_back(cell);
            }
            else if (sscanf(line, "query %lf %lf %lf %d", &v[0], &v[1], &v[2], &n[0]) == 4)
                oracle.queries.push_back(Query{Vector3f((float)v[0], (float)v[1], (float)v[2]), n[0]});
        }
        const int status = pclose(pipe);
        if (status != 0 || oracle.cubics.empty() || oracle.queries.empty())
        {
            error = command + " failed (" + std::to_string(status) + "): numpy and scipy come with python3-scipy";
            return false;
        }
        for (Tetrahedron& cell : oracle.probes.m_Tetrahedralization.m_Tetrahedra)
            lightingtest::SetTetrahedronMatrix(oracle.probes, cell);
        oracle.probes.m_Tetrahedralization.m_HullRays.resize(oracle.probes.m_Positions.size(), Vector3f(0, 0, 0));
        return true;
    }

    class LightProbeOracle : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            s_Oracle = new Oracle;
            s_Ran = RunOracle(*s_Oracle, s_Error);
        }
        static void TearDownTestSuite()
        {
            delete s_Oracle;
            s_Oracle = nullptr;
        }
        void SetUp() override { ASSERT_TRUE(s_Ran) << s_Error; }

        static inline Oracle* s_Oracle = nullptr;
        static inline bool s_Ran = false;
        static inline std::string s_Error;
    };
}

TEST_F(LightProbeOracle, TheHullCubicPicksTheRootNumpyFinds)
{
    for (const Cubic& c : s_Oracle->cubics)
        EXPECT_NEAR(SolveHullCubic(c.a, c.b, c.c), c.root, 1e-4 * fmax(1.0, fabs(c.root)))
            << "t^3 + " << c.a << " t^2 + " << c.b << " t + " << c.c;
}

TEST_F(LightProbeOracle, TheWalkEndsInTheCellScipyFinds)
{
    const LightProbeData& probes = s_Oracle->probes;
    int same = 0;
    for (const Query& q : s_Oracle->queries)
    {
        int index = 0;
        float w[4], t = 0.0f;
        FindTetrahedronAndWeights(probes, q.position, index, w, t);
        ASSERT_GE(index, 0);
        if (index == q.simplex)
        {
            ++same;
            continue;
        }
        // Another cell only for a point on a face both share: it must hold the point too.
        for (int k = 0; k < 4; ++k)
            EXPECT_GE(w[k], -1e-5f) << "query " << q.position.x << " " << q.position.y << " " << q.position.z;
    }
    EXPECT_GE(same, (int)s_Oracle->queries.size() - 2) << "points on shared faces are rare";
}

}  // namespace light_probe_oracle_tests
