/*
 * Writes the files of four logged exchanges into `root`, each named after its id and part, under a
 * date folder with an 11 AM and a 2 PM hour folder. Exchange 5 is an HTTP/1.1 upload with request
 * and response bodies, 40 a gRPC call with metadata and trailers, and 7 a plain GET. Exchange 8
 * has only a details file.
 */
#pragma once
// An engine log folder for the replay tests. Sort-key order 5, 40, 7, 8; send
// order 40, 5, 7 (5 and 7 start together); 8 has no request head.
#include <string>

#include "support/engine_process.h"

inline void WriteLogFolderFixture(const std::string& root) {
    const std::string morning = root + "/5-3-2024/11 AM/1/";
    const std::string afternoon = root + "/5-3-2024/2 PM/1/";
    // The declared raw sizes match the body files written next: 70000 request bytes and 100000
    // response bytes.
    WriteFile(morning + "5_details.txt",
              "Url: https://a.example/upload\nStatus: HTTP/1.1 201 Created\nUser: bob\nApp: curl.exe x64\n"
              "IpAddr: 10.0.0.1\nIs64Bit: 1\nConnectionId: 4\nRequestRawSize: 70000\nResponseRawSize: 100000\n"
              "ResponseUnzipSize: 100000\nTimings: 100:110:200:210:300:400\n");
    WriteFile(morning + "5_request_header.txt", "POST /upload HTTP/1.1\r\nHost: a.example\r\n\r\n");
    WriteFile(morning + "5_request_content.dat", std::string(70000, 'q'));
    WriteFile(morning + "5_response_header.txt", "HTTP/1.1 201 Created\r\nContent-Length: 100000\r\n\r\n");
    WriteFile(morning + "5_response_content.dat", std::string(100000, 'z'));
    // Exchange 40 has header, metadata and trailer files but no content files.
    WriteFile(morning + "40_details.txt", "Url: https://g.example/s/M\nIsGrpc: 1\nGrpcService: s\nGrpcMethod: M\n"
                                          "GrpcStatus: 0\nStreamId: 3\nConnectionId: 9\nStatus: HTTP/2 200\n"
                                          "Timings: 150:151:152:153:160:170\n");
    WriteFile(morning + "40_request_header.txt", "POST /s/M HTTP/2\r\nhost: g.example\r\n\r\n");
    WriteFile(morning + "40_request_metadata.txt", "k: v\r\n");
    WriteFile(morning + "40_response_header.txt", "HTTP/2 200\r\ncontent-type: application/grpc\r\n\r\n");
    WriteFile(morning + "40_response_metadata.txt", "m: n\r\n");
    WriteFile(morning + "40_response_trailers.txt", "grpc-status: 0\r\n");
    // Exchange 7 lies in the 2 PM folder and has only a request head besides its details.
    WriteFile(afternoon + "7_details.txt", "Url: http://c.example/\nTimings: 0:0:200:200:0:0\nIsClient: 0\n");
    WriteFile(afternoon + "7_request_header.txt", "GET / HTTP/1.1\r\nHost: c.example\r\n\r\n");
    // Exchange 8 has no header files at all, only its URL.
    WriteFile(afternoon + "8_details.txt", "Url: http://no-head.example/\n");
}
